#include <sqlite3.h>

#include <string>

#include "database/backup.hpp"
#include "database/backup_copy.hpp"
#include "database/candidate_path.hpp"
#include "database/migrate_schema.hpp"
#include "database/online_copy.hpp"
#include "database/rewrite_copy.hpp"
#include "database/settled_candidate.hpp"
#include "database/single_row.hpp"
#include "database/validate_database.hpp"
#include "engine/helpers.hpp"
#include "engine/storage_error.hpp"

namespace depot::database {

namespace {

// The live file as another connection reads it: while the final copy holds
// the file's write lock, exactly the content about to be replaced, with
// every write that any program made before.
Result<Connection> live_reader(Connection& live) {
  const char* name = sqlite3_db_filename(live.handle(), "main");
  if (name == nullptr || *name == '\0') return fail("STORAGE_ERROR");
  Connection reader = DEPOT_TRY(mapped(Connection::open(name, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX)));
  DEPOT_TRY_VOID(mapped(reader.distrust_schema()));
  DEPOT_TRY_VOID(mapped(reader.set_busy_timeout(5000)));
  return reader;
}

// The live content as it is now, in a new file of the data folder, complete
// and checked before it takes its name. Once named it stays, whatever happens
// next; the application never deletes it.
Result<void> write_safety_copy(AppState& state) {
  const std::string id = DEPOT_TRY(new_id());
  Connection reader = DEPOT_TRY(live_reader(state.connection));
  auto written = publish_database_copy(reader, state.data_dir / ("pre-restore-" + id + ".db"));
  // The data folder is the program's own: a name or a file it cannot make
  // there is a storage failure, not the user's path.
  const bool unusable_folder = !written && (written.error() == "FILE_EXISTS" || written.error() == "INVALID_PATH");
  if (unusable_folder) return fail("STORAGE_ERROR");
  return written;
}

DbResult<std::int64_t> page_size(Connection& connection) {
  auto size = connection.prepare("PRAGMA page_size");
  if (!size) return std::unexpected(size.error());
  auto row = size->step();
  if (!row) return std::unexpected(row.error());
  if (!*row) return std::unexpected(DbError::access("no page size"));
  return size->column_int(0);
}

// The candidate copied into memory in pages of the live file's size: the
// final copy into the live file, which keeps a write-ahead log, only takes
// pages of its own size, and an online copy keeps the size of its source, so
// a candidate with pages of another size is rebuilt instead.
Result<Connection> candidate_in_memory(const std::filesystem::path& path, Connection& candidate,
                                       std::int64_t live_page_size) {
  Connection staged = DEPOT_TRY(mapped(Connection::open(":memory:", memory_database_flags() | SQLITE_OPEN_URI)));
  // Its schema is the candidate's, so it is held at the same distance.
  DEPOT_TRY_VOID(mapped(staged.distrust_schema()));
  staged.limit_statement_time(kCandidateStatementLimit);
  const std::int64_t candidate_page_size = DEPOT_TRY(mapped(page_size(candidate)));
  if (candidate_page_size == live_page_size) {
    DEPOT_TRY_VOID(mapped(copy_database(candidate, staged)));
    return staged;
  }
  auto identity = query_product_identity(candidate);
  if (!identity || !*identity) return fail("INCOMPATIBLE_DATABASE");
  DEPOT_TRY_VOID(mapped(staged.exec("PRAGMA page_size=" + std::to_string(live_page_size))));
  DEPOT_TRY_VOID(rewrite_copy(path, (*identity)->schema_version, staged));
  return staged;
}

// The candidate copied into memory, brought to the current schema, carrying
// its own BACKUP_RESTORED entry, and validated.
Result<Connection> stage_candidate(const std::filesystem::path& path, Connection& candidate,
                                   std::int64_t live_page_size, std::string_view actor_id) {
  Connection staged = DEPOT_TRY(candidate_in_memory(path, candidate, live_page_size));
  DEPOT_TRY_VOID(migrate_schema(staged));
  DEPOT_TRY_VOID(write_audit(staged, actor_id, "BACKUP_RESTORED", ""));
  DEPOT_TRY_VOID(validate_database(staged));
  return staged;
}

}  // namespace

EngineResult restore_backup(AppState& state, std::string_view actor_id, const std::filesystem::path& path) {
  // The file a link names is read, and its own log beside it, as SQLite
  // itself would find them.
  const std::filesystem::path resolved = DEPOT_TRY(resolve_candidate(path.native(), state.data_dir));
  SettledCandidate settled = DEPOT_TRY(SettledCandidate::settle(resolved, live_file_identities(state.connection)));
  DEPOT_TRY_VOID(settled.judged(check_candidate(settled.connection())));
  const std::int64_t live_page_size = DEPOT_TRY(mapped(page_size(state.connection)));
  Connection staged =
      DEPOT_TRY(settled.judged(stage_candidate(settled.path(), settled.connection(), live_page_size, actor_id)));
  // Cached statements belong to the content being replaced; the connection
  // itself stays open and receives the new content in place.
  state.connection.clear_cache();
  LockedCopy final_copy = DEPOT_TRY(mapped(LockedCopy::prepare(staged, state.connection)));
  // From the safety copy until the new content is in place no program writes
  // to the live file (another one's write waits, then finds the restored
  // content or is refused): every write it was told is saved is in the
  // safety copy or comes after the restore.
  DEPOT_TRY_VOID(mapped(final_copy.lock_destination()));
  DEPOT_TRY_VOID(write_safety_copy(state));
  DEPOT_TRY_VOID(mapped(final_copy.run_to_end()));
  state.sessions.clear();
  return Json{{"ok", true}, {"reauthenticate", true}};
}

}  // namespace depot::database
