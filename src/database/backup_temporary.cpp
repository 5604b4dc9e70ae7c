#include "database/backup_temporary.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "database/leftovers.hpp"
#include "engine/helpers.hpp"

namespace depot::database {

namespace fs = std::filesystem;

CopyLock take_abandoned_copy(int file) {
  if (::flock(file, LOCK_EX | LOCK_NB) == 0) return CopyLock::taken;
  return errno == EWOULDBLOCK ? CopyLock::held : CopyLock::unavailable;
}

Result<BackupTemporary> BackupTemporary::create(const fs::path& folder) {
  // A start-up may take a new file for a leftover between its making and its
  // lock, and remove it: then another is made.
  constexpr int kAttempts = 8;
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    const fs::path path =
        folder / (std::string(kBackupTemporaryPrefix) + DEPOT_TRY(new_id()) + std::string(kTemporarySuffix));
    // O_EXCL also refuses a link, dangling or not, so nothing that exists by
    // now is ever opened, let alone truncated.
    const int lock = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (lock < 0) return fail("INVALID_PATH");
    struct stat file {};
    // Without such locks the file is written unlocked, and only its age
    // tells a start-up when it is abandoned.
    if (take_abandoned_copy(lock) != CopyLock::held && ::fstat(lock, &file) == 0 && file.st_nlink > 0)
      return BackupTemporary(path, lock);
    ::unlink(path.c_str());
    ::close(lock);
  }
  return fail("INVALID_PATH");
}

BackupTemporary::BackupTemporary(BackupTemporary&& other) noexcept : path_(std::move(other.path_)), lock_(other.lock_) {
  other.path_.clear();
  other.lock_ = -1;
}

BackupTemporary::~BackupTemporary() {
  // Removed before the lock goes with the descriptor, so no process takes
  // the file for a leftover in between.
  if (!path_.empty()) ::unlink(path_.c_str());
  if (lock_ >= 0) ::close(lock_);
}

}  // namespace depot::database
