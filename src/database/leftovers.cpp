#include "database/leftovers.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <span>
#include <string>

#include "database/backup_temporary.hpp"
#include "database/private_folder.hpp"
#include "engine/helpers.hpp"

namespace depot::database {

namespace {

bool is_mkdtemp_suffix(std::string_view text) {
  return text.size() == 6 && std::ranges::all_of(text, [](char c) {
           return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
         });
}

// The text between `prefix` and `suffix`, when the name has both.
std::optional<std::string_view> middle(std::string_view name, std::string_view prefix, std::string_view suffix) {
  if (name.size() < prefix.size() + suffix.size() || !name.starts_with(prefix) || !name.ends_with(suffix))
    return std::nullopt;
  return name.substr(prefix.size(), name.size() - prefix.size() - suffix.size());
}

bool has_name_of(Leftover kind, std::string_view name) {
  std::optional<std::string_view> rest;
  switch (kind) {
    case Leftover::export_temporary:
      rest = middle(name, kExportTemporaryPrefix, kTemporarySuffix);
      return rest && is_new_id_text(*rest);
    case Leftover::backup_temporary:
      rest = middle(name, kBackupTemporaryPrefix, kTemporarySuffix);
      return rest && is_new_id_text(*rest);
    case Leftover::candidate_folder:
      rest = middle(name, kCandidateFolderPrefix, "");
      return rest && is_mkdtemp_suffix(*rest);
    case Leftover::document_folder:
      rest = middle(name, kDocumentFolderPrefix, "");
      return rest && is_new_id_text(*rest);
  }
  return false;
}

bool is_folder_kind(Leftover kind) {
  return kind == Leftover::candidate_folder || kind == Leftover::document_folder;
}

const std::array<std::string, 4> kCandidateFiles = {
    std::string(kCandidateFileName), std::string(kCandidateFileName) + "-wal",
    std::string(kCandidateFileName) + "-journal", std::string(kCandidateFileName) + "-shm"};
const std::array<std::string, 1> kDocumentFiles = {std::string(kDocumentFileName)};

// What the program itself puts in a leftover folder.
std::span<const std::string> files_inside(Leftover kind) {
  if (kind == Leftover::candidate_folder) return kCandidateFiles;
  if (kind == Leftover::document_folder) return kDocumentFiles;
  return {};
}

std::chrono::system_clock::time_point last_change(const struct stat& entry) {
  return std::chrono::system_clock::time_point(std::chrono::duration_cast<std::chrono::system_clock::duration>(
      std::chrono::seconds(entry.st_mtim.tv_sec) + std::chrono::nanoseconds(entry.st_mtim.tv_nsec)));
}

// Its own files, each a plain file, then the folder once empty. Opened
// without following a link, so the files removed are the ones inside it. A
// candidate's folder is held locked by the process that uses it, and stays
// while it is.
void remove_leftover_folder(int parent, const char* name, Leftover kind) {
  const int folder = ::openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (folder < 0) return;
  if (kind == Leftover::candidate_folder && !take_abandoned_folder(folder)) {
    ::close(folder);
    return;
  }
  for (const std::string& file : files_inside(kind)) {
    struct stat entry {};
    if (::fstatat(folder, file.c_str(), &entry, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(entry.st_mode))
      ::unlinkat(folder, file.c_str(), 0);
  }
  // Removed before the lock goes with the descriptor, so no process takes
  // the folder for its own in between.
  ::unlinkat(parent, name, AT_REMOVEDIR);
  ::close(folder);
}

// A copy is held locked by the process that writes it (backup_temporary.hpp):
// one whose lock can be taken goes once older than `changed_before`, one held
// stays. Where the file system offers no such lock, only an age that no copy
// reaches tells. Opened without following a link or blocking, and removed
// before the lock goes with the descriptor.
void remove_leftover_copy(int parent, const char* name, const struct stat& entry,
                          std::chrono::system_clock::time_point changed_before) {
  const int file = ::openat(parent, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (file < 0) return;
  struct stat opened {};
  const bool same = ::fstat(file, &opened) == 0 && opened.st_dev == entry.st_dev && opened.st_ino == entry.st_ino;
  const CopyLock lock = same ? take_abandoned_copy(file) : CopyLock::held;
  const bool abandoned =
      (lock == CopyLock::taken && last_change(entry) < changed_before) ||
      (lock == CopyLock::unavailable && last_change(entry) < std::chrono::system_clock::now() - kCopyLeftoverAge);
  if (abandoned) ::unlinkat(parent, name, 0);
  ::close(file);
}

}  // namespace

void remove_leftovers(const std::filesystem::path& folder, std::initializer_list<Leftover> kinds,
                      std::chrono::seconds age) {
  const int descriptor = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (descriptor < 0) return;
  DIR* listing = ::fdopendir(descriptor);
  if (listing == nullptr) {
    ::close(descriptor);
    return;
  }
  const auto changed_before = std::chrono::system_clock::now() - age;
  const uid_t user = ::geteuid();
  while (const dirent* found = ::readdir(listing)) {
    const std::string_view name = found->d_name;
    const auto kind = std::ranges::find_if(kinds, [&](Leftover k) { return has_name_of(k, name); });
    if (kind == kinds.end()) continue;
    struct stat entry {};
    if (::fstatat(descriptor, found->d_name, &entry, AT_SYMLINK_NOFOLLOW) != 0) continue;
    if (entry.st_uid != user) continue;
    if (*kind == Leftover::backup_temporary) {
      if (S_ISREG(entry.st_mode)) remove_leftover_copy(descriptor, found->d_name, entry, changed_before);
      continue;
    }
    // A candidate's folder tells by its lock whether its process is gone.
    if (*kind != Leftover::candidate_folder && last_change(entry) >= changed_before) continue;
    if (is_folder_kind(*kind)) {
      if (S_ISDIR(entry.st_mode)) remove_leftover_folder(descriptor, found->d_name, *kind);
    } else if (S_ISREG(entry.st_mode)) {
      ::unlinkat(descriptor, found->d_name, 0);
    }
  }
  ::closedir(listing);
}

void remove_stale_temporary_files(const std::filesystem::path& folder) {
  remove_leftovers(folder, {Leftover::export_temporary, Leftover::backup_temporary}, kCopyLeftoverAge);
}

}  // namespace depot::database
