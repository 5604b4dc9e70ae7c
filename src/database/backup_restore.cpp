#include "database/backup.hpp"
#include "database/backup_copy.hpp"
#include "database/backup_files.hpp"
#include "database/migrate_schema.hpp"
#include "database/online_copy.hpp"
#include "database/validate_database.hpp"
#include "engine/helpers.hpp"
#include "engine/storage_error.hpp"

namespace depot::database {

namespace {

// The live content as it is now, in a new file of the data folder. The file
// stays whatever happens next; the application never deletes it.
Result<Connection> write_safety_copy(AppState& state) {
  const std::string id = DEPOT_TRY(new_id());
  const std::filesystem::path path = state.data_dir / ("pre-restore-" + id + ".db");
  if (!create_new_file(path)) return fail("STORAGE_ERROR");
  return write_database_copy(state.connection, path);
}

// The candidate copied into memory, brought to the current schema, carrying
// its own BACKUP_RESTORED entry, and validated.
Result<Connection> stage_candidate(Connection& candidate, std::string_view actor_id) {
  Connection staged = DEPOT_TRY(mapped(Connection::open(":memory:", memory_database_flags())));
  // Its schema is the candidate's, so it is held at the same distance.
  DEPOT_TRY_VOID(mapped(staged.distrust_schema()));
  DEPOT_TRY_VOID(mapped(copy_database(candidate, staged)));
  DEPOT_TRY_VOID(migrate_schema(staged));
  DEPOT_TRY_VOID(write_audit(staged, actor_id, "BACKUP_RESTORED", ""));
  DEPOT_TRY_VOID(validate_database(staged));
  return staged;
}

}  // namespace

EngineResult restore_backup(AppState& state, std::string_view actor_id, const std::filesystem::path& path) {
  DEPOT_TRY_VOID(resolve_outside(path, state.data_dir));
  Connection candidate = DEPOT_TRY(open_backup_readonly(path));
  Connection safety_copy = DEPOT_TRY(write_safety_copy(state));
  Connection staged = DEPOT_TRY(stage_candidate(candidate, actor_id));
  // Cached statements belong to the content being replaced; the connection
  // itself stays open and receives the new content in place.
  state.connection.clear_cache();
  DEPOT_TRY_VOID(mapped(copy_database(staged, state.connection)));
  state.sessions.clear();
  return Json{{"ok", true}, {"reauthenticate", true}};
}

}  // namespace depot::database
