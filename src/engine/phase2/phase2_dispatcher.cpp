#include "engine/phase2/phase2_dispatcher.hpp"

#include "engine/phase2/backup_inspect.hpp"

namespace depot {

// Only backup.inspect is built so far: every other name answers as unknown.
EngineResult dispatch_phase2_operation(AppState& state, const SessionUser& user, std::string_view operation,
                                       Json args) {
  (void)user;
  if (operation == "backup.inspect") return inspect_backup_handler(state, args);
  return fail("UNKNOWN_OPERATION");
}

}  // namespace depot
