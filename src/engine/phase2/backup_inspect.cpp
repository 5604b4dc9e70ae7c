/*
 * Runs backup.inspect: reads the required path argument and hands it to the database's backup
 * inspection.
 */
#include "engine/phase2/backup_inspect.hpp"

#include "database/backup.hpp"
#include "engine/helpers.hpp"

namespace depot {

EngineResult inspect_backup_handler(AppState& state, const Json& args) {
  const std::string path = DEPOT_TRY(required_path(args, "path"));
  return database::inspect_backup(state, path);
}

}  // namespace depot
