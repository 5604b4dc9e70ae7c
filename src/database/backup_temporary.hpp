#pragma once
#include <filesystem>

#include "lib/result.hpp"

namespace depot::database {

// A backup or safety copy being written: a new, empty file
// ".korvel-backup-<id>.tmp" beside its final name, readable by its owner
// only. The object holds a lock on the file for its whole life, so that a
// start-up tells a copy whose process is gone, however recent, from one still
// being written (take_abandoned_copy), and never removes one that a process
// is about to write. The file goes with the object unless it was published
// (given its final name) meanwhile.
class BackupTemporary {
 public:
  // In `folder`. INVALID_PATH when no file can be made there.
  static Result<BackupTemporary> create(const std::filesystem::path& folder);

  BackupTemporary(BackupTemporary&& other) noexcept;
  BackupTemporary& operator=(BackupTemporary&&) = delete;
  ~BackupTemporary();

  const std::filesystem::path& path() const { return path_; }
  // The file has taken another name: nothing is left to remove.
  void published() { path_.clear(); }

 private:
  BackupTemporary(std::filesystem::path path, int lock) : path_(std::move(path)), lock_(lock) {}
  std::filesystem::path path_;
  int lock_ = -1;
};

enum class CopyLock {
  taken,       // no process held it: it is held through `file` until that is closed
  held,        // a process is writing the copy
  unavailable  // the file system offers no such lock: only the copy's age tells
};

// Takes the lock of the copy open at `file` when no process holds it.
CopyLock take_abandoned_copy(int file);

}  // namespace depot::database
