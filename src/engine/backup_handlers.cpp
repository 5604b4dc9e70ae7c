#include <array>

#include "database/backup.hpp"
#include "engine/handler_table.hpp"
#include "engine/helpers.hpp"

namespace depot {

namespace {

// The dispatcher has checked `path` already; it is read again here to hand
// the trimmed text on.
EngineResult create_handler(AppState& state, const SessionUser& user, const Json& args) {
  const std::string path = DEPOT_TRY(required_path(args, "path"));
  return database::create_backup(state, user.id, path);
}

EngineResult restore_handler(AppState& state, const SessionUser& user, const Json& args) {
  const std::string path = DEPOT_TRY(required_path(args, "path"));
  return database::restore_backup(state, user.id, path);
}

constexpr std::array<HandlerEntry, 2> kHandlers{{
    {"backup.create", create_handler},
    {"backup.restore", restore_handler},
}};

}  // namespace

std::span<const HandlerEntry> backup_handlers() { return kHandlers; }

}  // namespace depot
