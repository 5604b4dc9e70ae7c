#include "database/settled_candidate.hpp"

#include <sqlite3.h>
#include <stdlib.h>  // mkdtemp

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

Result<SettledCandidate> SettledCandidate::settle(const fs::path& path, std::span<const FileIdentity> live) {
  ReadOnlyFile candidate = DEPOT_TRY(open_candidate(path, live));
  std::vector<std::pair<std::string, ReadOnlyFile>> files;
  files.emplace_back("", std::move(candidate));
  for (const char* suffix : kSideFiles) {
    auto side = DEPOT_TRY(open_side_file(path.string() + suffix, live));
    if (side) files.emplace_back(suffix, std::move(*side));
  }

  std::error_code error;
  std::string folder = (fs::temp_directory_path(error) / (std::string(kCandidateFolderPrefix) + "XXXXXX")).string();
  if (error || ::mkdtemp(folder.data()) == nullptr) return fail("STORAGE_ERROR");
  SettledCandidate settled(fs::path(folder) / kCandidateFileName, fs::path(folder));
  for (const auto& [suffix, file] : files) {
    DEPOT_TRY_VOID(file.copy_to(settled.path_.string() + suffix, kMaxBackupBytes));
  }
  if (files.size() > 1) DEPOT_TRY_VOID(settle_copy(settled.path_));
  return settled;
}

}  // namespace depot::database
