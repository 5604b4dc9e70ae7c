/*
 * Registers the backup.inspect tool in a handler table whose entries receive the session user; the
 * entry ignores that user and calls the inspection handler.
 */
#include <vector>

#include "engine/phase2/backup_inspect.hpp"
#include "engine/phase2/phase2_handler_table.hpp"

namespace depot {

namespace {

EngineResult inspect_backup_entry(AppState& state, const SessionUser&, const Json& args) {
  return inspect_backup_handler(state, args);
}

}  // namespace

// backup.inspect: one line each, {"name", handler}.
std::span<const HandlerEntry> backup_inspect_handlers() {
  static const std::vector<HandlerEntry> handlers{
      {"backup.inspect", inspect_backup_entry},
  };
  return handlers;
}

}  // namespace depot
