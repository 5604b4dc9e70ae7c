/*
 * Makes a private folder with mkdtemp, which creates it with mode 0700, and keeps a read-only
 * descriptor of it open that holds an exclusive flock. The lock lives as long as the object. When
 * the object goes, the folder is removed with its contents.
 */
#include "database/private_folder.hpp"

#include <fcntl.h>
#include <stdlib.h>  // mkdtemp
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <system_error>

#include "database/leftovers.hpp"

namespace depot::database {

namespace fs = std::filesystem;

bool take_abandoned_folder(int folder) { return ::flock(folder, LOCK_EX | LOCK_NB) == 0; }

Result<PrivateFolder> PrivateFolder::make(const fs::path& parent) {
  // A start-up may take a new folder for a leftover between its making and
  // its lock, and remove it: then another is made.
  constexpr int kAttempts = 8;
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    std::string name = (parent / (std::string(kCandidateFolderPrefix) + "XXXXXX")).string();
    if (::mkdtemp(name.data()) == nullptr) return fail("STORAGE_ERROR");
    const int lock = ::open(name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (lock < 0) continue;
    struct stat folder {};
    // Once the lock is held, a link count above zero shows that no start-up removed the folder
    // between its making and its lock. Otherwise the descriptor is closed and a new name is tried.
    if (take_abandoned_folder(lock) && ::fstat(lock, &folder) == 0 && folder.st_nlink > 0)
      return PrivateFolder(fs::path(name), lock);
    ::close(lock);
  }
  return fail("STORAGE_ERROR");
}

// The moved-from object is left with an empty path and no descriptor, so its destructor removes
// and closes nothing.
PrivateFolder::PrivateFolder(PrivateFolder&& other) noexcept : path_(std::move(other.path_)), lock_(other.lock_) {
  other.path_.clear();
  other.lock_ = -1;
}

PrivateFolder::~PrivateFolder() {
  if (!path_.empty()) {
    std::error_code ignored;
    // The folder is removed while the lock is still held, so no start-up can take it between the
    // removal and the close.
    fs::remove_all(path_, ignored);
  }
  if (lock_ >= 0) ::close(lock_);
}

}  // namespace depot::database
