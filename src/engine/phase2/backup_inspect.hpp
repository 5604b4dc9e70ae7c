#pragma once
#include "lib/app_state.hpp"
#include "lib/result.hpp"

namespace depot {

// backup.inspect: reads `path` (a required text) and checks that the file
// could be restored, writing nothing.
EngineResult inspect_backup_handler(AppState& state, const Json& args);

}  // namespace depot
