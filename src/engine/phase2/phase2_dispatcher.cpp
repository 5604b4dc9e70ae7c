#include "engine/phase2/phase2_dispatcher.hpp"

namespace depot {

// None of these operations is built yet: every name answers as unknown.
EngineResult dispatch_phase2_operation(AppState& state, const SessionUser& user, std::string_view operation,
                                       Json args) {
  (void)state;
  (void)user;
  (void)operation;
  (void)args;
  return fail("UNKNOWN_OPERATION");
}

}  // namespace depot
