#include "database/settled_candidate.hpp"

#include <sqlite3.h>

#include <algorithm>
#include <optional>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "database/backup.hpp"
#include "database/leftovers.hpp"
#include "database/sqlite.hpp"

namespace depot::database {

namespace fs = std::filesystem;

namespace {

constexpr const char* kSideFiles[] = {"-wal", "-journal"};

Result<void> refuse_live(const ReadOnlyFile& file, std::span<const FileIdentity> live) {
  if (std::ranges::find(live, file.identity()) != live.end()) return fail("INVALID_PATH");
  return {};
}

Result<ReadOnlyFile> open_candidate(const fs::path& path, std::span<const FileIdentity> live) {
  auto file = ReadOnlyFile::open(path);
  if (!file) return fail(file.error() == ReadOnlyFile::Refusal::missing ? "INVALID_PATH" : "INVALID_BACKUP");
  DEPOT_TRY_VOID(refuse_live(*file, live));
  if (file->size() > kMaxBackupBytes) return fail("INVALID_BACKUP");
  return std::move(*file);
}

// The side file when it is a plain file with something in it; anything else
// (nothing, an empty file or something that is no plain file) SQLite would
// not read as a log either.
Result<std::optional<ReadOnlyFile>> open_side_file(const fs::path& path, std::span<const FileIdentity> live) {
  auto file = ReadOnlyFile::open(path);
  if (!file) {
    if (file.error() == ReadOnlyFile::Refusal::unreadable) return fail("STORAGE_ERROR");
    return std::nullopt;
  }
  DEPOT_TRY_VOID(refuse_live(*file, live));
  if (file->size() == 0) return std::nullopt;
  if (file->size() > kMaxBackupBytes) return fail("INVALID_BACKUP");
  return std::optional<ReadOnlyFile>(std::move(*file));
}

// What a failure of SQLite on the private copy tells: a file asked for
// outside the folder, no database at all, damage or a file SQLite may not
// write are the candidate's doing; a disk without room, a refused file or a
// lack of memory is the temporary folder's, or the machine's.
Error settling_failure(const DbError& error, const PrivateFolderVfs& vfs) {
  if (vfs.refused_a_name()) return "INVALID_BACKUP";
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

// SQLite folds the log into the file, or undoes the cut transaction, when it
// first reads the copy; leaving write-ahead logging then leaves one file that
// holds everything. Reading the header's counter then tells whether the
// header lets SQLite write the file, as a restore must.
DbResult<void> settle_copy(Connection& copy) {
  auto mode = copy.prepare("PRAGMA journal_mode=DELETE");
  if (!mode) return std::unexpected(mode.error());
  auto row = mode->step();
  if (!row) return std::unexpected(row.error());
  if (!*row || mode->column_text(0) != "delete") return std::unexpected(DbError::access("log kept"));
  auto counter = copy.prepare("PRAGMA schema_version");
  if (!counter) return std::unexpected(counter.error());
  if (auto read = counter->step(); !read) return std::unexpected(read.error());
  if (sqlite3_db_readonly(copy.handle(), "main") != 0) return std::unexpected(DbError::access("not writable"));
  return {};
}

}  // namespace

Result<SettledCandidate> SettledCandidate::settle(const fs::path& path, std::span<const FileIdentity> live) {
  ReadOnlyFile candidate = DEPOT_TRY(open_candidate(path, live));
  std::vector<std::pair<std::string, ReadOnlyFile>> files;
  files.emplace_back("", std::move(candidate));
  for (const char* suffix : kSideFiles) {
    auto side = DEPOT_TRY(open_side_file(path.string() + suffix, live));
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
    DEPOT_TRY_VOID(file.copy_to(copy.string() + suffix, kMaxBackupBytes));
  }
  settled.vfs_ = DEPOT_TRY(PrivateFolderVfs::make(copy));
  auto connection = Connection::open(copy.string(), SQLITE_OPEN_READWRITE, settled.vfs_->name());
  if (!connection) return fail(settling_failure(connection.error(), *settled.vfs_));
  settled.connection_ = std::move(*connection);
  if (!settled.connection_.distrust_schema()) return fail("STORAGE_ERROR");
  settled.connection_.limit_statement_time(kCandidateStatementLimit);
  if (auto settling = settle_copy(settled.connection_); !settling)
    return fail(settling_failure(settling.error(), *settled.vfs_));
  // A journal whose super-journal lies outside is not played back, as if
  // that file were gone; but this program never writes one.
  if (settled.vfs_->refused_a_name()) return fail("INVALID_BACKUP");
  return settled;
}

}  // namespace depot::database
