#include "database/settled_candidate.hpp"

#include <sqlite3.h>
#include <stdlib.h>  // mkdtemp

#include <string>
#include <system_error>
#include <vector>

#include "database/backup.hpp"
#include "database/leftovers.hpp"
#include "database/sqlite.hpp"

namespace depot::database {

namespace fs = std::filesystem;

namespace {

constexpr const char* kSideFiles[] = {"-wal", "-journal"};

// A plain file with something in it; anything else (nothing, an empty file
// or something that is no plain file) SQLite would not read as a log either.
bool holds_content(const fs::path& side_file) {
  std::error_code error;
  if (!fs::is_regular_file(fs::symlink_status(side_file, error))) return false;
  const auto size = fs::file_size(side_file, error);
  return !error && size > 0;
}

bool within_candidate_size(const fs::path& file) {
  std::error_code error;
  const auto size = fs::file_size(file, error);
  return !error && size <= kMaxBackupBytes;
}

// SQLite folds the log into the file, or undoes the cut transaction, when it
// first reads the copy; leaving write-ahead logging then leaves one file that
// holds everything.
Result<void> settle_copy(const fs::path& copy) {
  auto connection = Connection::open(sqlite_file_name(copy), SQLITE_OPEN_READWRITE);
  if (!connection || !connection->distrust_schema()) return fail("INVALID_BACKUP");
  auto mode = connection->prepare("PRAGMA journal_mode=DELETE");
  if (!mode) return fail("INVALID_BACKUP");
  auto row = mode->step();
  if (!row || !*row || mode->column_text(0) != "delete") return fail("INVALID_BACKUP");
  return {};
}

}  // namespace

SettledCandidate::SettledCandidate(fs::path path, fs::path private_folder)
    : path_(std::move(path)), private_folder_(std::move(private_folder)) {}

SettledCandidate::SettledCandidate(SettledCandidate&& other) noexcept
    : path_(std::move(other.path_)), private_folder_(std::move(other.private_folder_)) {
  other.private_folder_.clear();
}

SettledCandidate::~SettledCandidate() {
  if (private_folder_.empty()) return;
  std::error_code ignored;
  fs::remove_all(private_folder_, ignored);
}

Result<SettledCandidate> SettledCandidate::settle(const fs::path& path) {
  std::vector<std::string> copied = {""};
  for (const char* suffix : kSideFiles) {
    if (holds_content(path.string() + suffix)) copied.emplace_back(suffix);
  }
  if (copied.size() == 1) return SettledCandidate(path, {});
  for (const auto& suffix : copied) {
    if (!within_candidate_size(path.string() + suffix)) return fail("INVALID_BACKUP");
  }

  std::error_code error;
  std::string folder = (fs::temp_directory_path(error) / (std::string(kCandidateFolderPrefix) + "XXXXXX")).string();
  if (error || ::mkdtemp(folder.data()) == nullptr) return fail("STORAGE_ERROR");
  SettledCandidate settled(fs::path(folder) / kCandidateFileName, fs::path(folder));
  for (const auto& suffix : copied) {
    const fs::path copy = settled.path_.string() + suffix;
    if (!fs::copy_file(path.string() + suffix, copy, error)) return fail("STORAGE_ERROR");
    // A read-only original gives a read-only copy, which SQLite could not settle.
    fs::permissions(copy, fs::perms::owner_read | fs::perms::owner_write, error);
    if (error) return fail("STORAGE_ERROR");
  }
  DEPOT_TRY_VOID(settle_copy(settled.path_));
  return settled;
}

}  // namespace depot::database
