#include "database/settled_candidate.hpp"

#include <sqlite3.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "database/backup.hpp"
#include "database/candidate_schema.hpp"
#include "database/leftovers.hpp"
#include "database/schema_pages.hpp"
#include "database/sqlite.hpp"
#include "database/sqlite_schema_rows.hpp"

namespace depot::database {

namespace fs = std::filesystem;

namespace {

constexpr const char* kSideFiles[] = {"-wal", "-journal"};

Result<void> refuse_live(const ReadOnlyFile& file, std::span<const FileIdentity> live) {
  if (std::ranges::find(live, file.identity()) != live.end()) return fail("INVALID_PATH");
  return {};
}

Result<ReadOnlyFile> open_candidate(const fs::path& path, std::span<const FileIdentity> live, std::uintmax_t limit) {
  auto file = ReadOnlyFile::open(path);
  if (!file) return fail(file.error() == ReadOnlyFile::Refusal::missing ? "INVALID_PATH" : "INVALID_BACKUP");
  DEPOT_TRY_VOID(refuse_live(*file, live));
  if (file->size() > limit) return fail("INVALID_BACKUP");
  return std::move(*file);
}

// The side file when it is a plain file with something in it; anything else
// (nothing, an empty file or something that is no plain file) SQLite would
// not read as a log either.
Result<std::optional<ReadOnlyFile>> open_side_file(const fs::path& path, std::span<const FileIdentity> live,
                                                   std::uintmax_t limit) {
  auto file = ReadOnlyFile::open(path);
  if (!file) {
    if (file.error() == ReadOnlyFile::Refusal::unreadable) return fail("STORAGE_ERROR");
    return std::nullopt;
  }
  DEPOT_TRY_VOID(refuse_live(*file, live));
  if (file->size() == 0) return std::nullopt;
  if (file->size() > limit) return fail("INVALID_BACKUP");
  return std::optional<ReadOnlyFile>(std::move(*file));
}

// What a failure of SQLite on the private copy tells: a file asked for
// outside the folder, no database at all, damage or a file SQLite may not
// write are the candidate's doing; a disk without room, a refused file or a
// lack of memory is the temporary folder's, or the machine's.
Error settling_failure(const DbError& error, const PrivateFolderVfs& vfs) {
  if (vfs.refused_a_name()) return "INVALID_BACKUP";
  if (vfs.met_storage_fault()) return "STORAGE_ERROR";
  switch (error.code & 0xff) {
    case SQLITE_FULL:
    case SQLITE_IOERR:
    case SQLITE_CANTOPEN:
    case SQLITE_PERM:
    case SQLITE_NOMEM:
    case SQLITE_NOLFS:
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
      return "STORAGE_ERROR";
    case SQLITE_NOTADB:
      return "INCOMPATIBLE_DATABASE";
    default:
      return "INVALID_BACKUP";
  }
}

// Brings the copy's pages to what SQLite would read, without loading its
// schema: the first read undoes a cut transaction, and a checkpoint folds the
// log into the file.
DbResult<void> settle_pages(Connection& copy) {
  {
    auto counter = copy.prepare("PRAGMA schema_version");
    if (!counter) return std::unexpected(counter.error());
    if (auto read = counter->step(); !read) return std::unexpected(read.error());
  }  // its read ends here, before the checkpoint
  const int folded = sqlite3_wal_checkpoint_v2(copy.handle(), "main", SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
  if (folded != SQLITE_OK) return std::unexpected(copy.last_error());
  return {};
}

// What the copy's schema table holds, read before SQLite loads it: refused
// unless the copy and its pages fit within `limit` bytes, and every object is
// the program's own or SQLite's.
Result<StoredSchema> read_copy_schema(const fs::path& copy, std::uintmax_t limit) {
  auto schema = read_schema_pages(copy, limit);
  if (!schema) {
    switch (schema.error()) {
      case SchemaPagesFailure::unreadable:
        return fail("STORAGE_ERROR");
      case SchemaPagesFailure::malformed:
      case SchemaPagesFailure::too_large:
        return fail("INVALID_BACKUP");
      case SchemaPagesFailure::oversized:
        return fail("INCOMPATIBLE_DATABASE");
    }
  }
  return std::move(*schema);
}

// SQLite's own reading of the schema must be the one just checked: only
// then may a statement compute anything the file defines.
Result<void> check_sqlite_reading(Connection& copy, const StoredSchema& schema, const PrivateFolderVfs& vfs) {
  auto same = sqlite_reads_same_schema(copy, schema.rows);
  if (!same) {
    const int code = same.error().code & 0xff;
    if (code == SQLITE_INTERRUPT || code == SQLITE_TOOBIG) return fail("INCOMPATIBLE_DATABASE");
    return fail(settling_failure(same.error(), vfs));
  }
  if (!*same) return fail("INCOMPATIBLE_DATABASE");
  return {};
}

DbResult<void> drop_tables(Connection& copy, const std::vector<std::string>& tables) {
  for (const std::string& table : tables) {
    if (auto dropped = copy.exec("DROP TABLE " + table); !dropped) return dropped;
  }
  return {};
}

// Leaving write-ahead logging leaves one file that holds everything. Reading
// the header's counter then tells whether the header lets SQLite write the
// file, as a restore must.
DbResult<void> leave_log(Connection& copy) {
  auto mode = copy.prepare("PRAGMA journal_mode=DELETE");
  if (!mode) return std::unexpected(mode.error());
  auto row = mode->step();
  if (!row) return std::unexpected(row.error());
  if (!*row || mode->column_text(0) != "delete") return std::unexpected(DbError::access("log kept"));
  if (sqlite3_db_readonly(copy.handle(), "main") != 0) return std::unexpected(DbError::access("not writable"));
  return {};
}

}  // namespace

Result<SettledCandidate> SettledCandidate::settle(const fs::path& path, std::span<const FileIdentity> live,
                                                  std::uintmax_t limit) {
  ReadOnlyFile candidate = DEPOT_TRY(open_candidate(path, live, limit));
  std::vector<std::pair<std::string, ReadOnlyFile>> files;
  files.emplace_back("", std::move(candidate));
  for (const char* suffix : kSideFiles) {
    auto side = DEPOT_TRY(open_side_file(path.string() + suffix, live, limit));
    if (side) files.emplace_back(suffix, std::move(*side));
  }

  std::error_code error;
  const fs::path temporary = fs::temp_directory_path(error);
  if (error) return fail("STORAGE_ERROR");
  PrivateFolder folder = DEPOT_TRY(PrivateFolder::make(temporary));
  // As SQLite names it, links resolved: its file system reaches only that name.
  const fs::path copy = fs::canonical(folder.path(), error) / kCandidateFileName;
  if (error) return fail("STORAGE_ERROR");
  SettledCandidate settled(std::move(folder), copy);
  for (const auto& [suffix, file] : files) {
    DEPOT_TRY_VOID(file.copy_to(copy.string() + suffix, limit));
  }
  settled.vfs_ = DEPOT_TRY(PrivateFolderVfs::make(copy));
  DEPOT_TRY_VOID(settled.open_copy());
  DEPOT_TRY_VOID(settled.on_copy(settle_pages));
  // A journal whose super-journal lies outside is not played back, as if
  // that file were gone; but this program never writes one.
  if (settled.vfs_->refused_a_name()) return fail("INVALID_BACKUP");
  const StoredSchema schema = DEPOT_TRY(read_copy_schema(copy, limit));
  const std::vector<std::string> statistics = DEPOT_TRY(check_candidate_schema(schema));
  DEPOT_TRY_VOID(check_sqlite_reading(settled.connection_, schema, *settled.vfs_));
  if (!statistics.empty()) {
    DEPOT_TRY_VOID(settled.on_copy([&](Connection& c) { return drop_tables(c, statistics); }));
    // The statistics loaded with the schema stay in the connection's own
    // picture of it until it reads the schema anew.
    DEPOT_TRY_VOID(settled.open_copy());
  }
  DEPOT_TRY_VOID(settled.on_copy(leave_log));
  if (settled.vfs_->refused_a_name()) return fail("INVALID_BACKUP");
  return settled;
}

Result<void> SettledCandidate::open_copy() {
  connection_.close();
  auto connection = Connection::open(path_.string(), SQLITE_OPEN_READWRITE, vfs_->name());
  if (!connection) return fail(settling_failure(connection.error(), *vfs_));
  connection_ = std::move(*connection);
  if (!connection_.distrust_schema()) return fail("STORAGE_ERROR");
  connection_.limit_statement_time(kCandidateStatementLimit);
  return {};
}

Result<void> SettledCandidate::on_copy(const std::function<DbResult<void>(Connection&)>& step) {
  if (auto done = step(connection_); !done) return fail(settling_failure(done.error(), *vfs_));
  return {};
}

}  // namespace depot::database
