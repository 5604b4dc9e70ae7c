#include "engine/phase2/report_operations.hpp"

#include "engine/phase2/movement_ledger.hpp"

namespace depot {

EngineResult ledger_operation(AppState& state, const SessionUser&, const Json& args) {
  return movement_ledger(state.connection, args, false);
}

}  // namespace depot
