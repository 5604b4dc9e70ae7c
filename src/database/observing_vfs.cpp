/*
 * Wraps a base SQLite file system so that every file call SQLite makes goes through to the base
 * one, and the base result is handed to observe together with the file name and the kind of call.
 * Whatever observe returns is what SQLite receives. Each file SQLite allocates through it holds an
 * ObservedFile header followed by the base file's own structure, and szOsFile is sized for both.
 * The wrapper becomes usable by name only once register_vfs succeeds. The destructor unregisters
 * it only in that case.
 */
#include "database/observing_vfs.hpp"

#include <cstddef>

namespace depot::database {

// What SQLite holds for a file opened through an ObservingVfs: the methods
// below, which pass each call to the base file system's own file, laid out
// right after this header.
struct ObservedFile {
  // Kept first, so the sqlite3_file pointer SQLite passes back can be cast to the whole
  // ObservedFile. Its pMethods points at kPlain or kShared.
  sqlite3_file file;
  ObservingVfs* vfs;
  // The name exactly as SQLite gave it to open, passed to observe on every later call for this
  // file.
  const char* name;

  // Rounds the header up to a multiple of max_align_t's alignment, so the base file placed after
  // it is aligned. For example, with 24 bytes of fields and an alignment of 16, (24 + 15) / 16 *
  // 16 = 32.
  static constexpr std::size_t kHeader =
      (sizeof(sqlite3_file) + sizeof(ObservingVfs*) + sizeof(const char*) + alignof(std::max_align_t) - 1) /
      alignof(std::max_align_t) * alignof(std::max_align_t);

  static ObservedFile& of(sqlite3_file* file) { return *reinterpret_cast<ObservedFile*>(file); }
  static sqlite3_file* inner(sqlite3_file* file) {
    return reinterpret_cast<sqlite3_file*>(reinterpret_cast<char*>(file) + kHeader);
  }
  // Reports the base call's result to the owning wrapper. The value returned to SQLite is
  // observe's answer, not necessarily the base result.
  static int told(sqlite3_file* file, FileCall call, int result) {
    return of(file).vfs->observe(of(file).name, call, result);
  }

  static int close(sqlite3_file* file) {
    return told(file, FileCall::close, inner(file)->pMethods->xClose(inner(file)));
  }
  static int read(sqlite3_file* file, void* into, int amount, sqlite3_int64 offset) {
    return told(file, FileCall::read, inner(file)->pMethods->xRead(inner(file), into, amount, offset));
  }
  static int write(sqlite3_file* file, const void* from, int amount, sqlite3_int64 offset) {
    return told(file, FileCall::write, inner(file)->pMethods->xWrite(inner(file), from, amount, offset));
  }
  static int truncate(sqlite3_file* file, sqlite3_int64 size) {
    return told(file, FileCall::truncate, inner(file)->pMethods->xTruncate(inner(file), size));
  }
  static int sync(sqlite3_file* file, int flags) {
    return told(file, FileCall::sync, inner(file)->pMethods->xSync(inner(file), flags));
  }
  static int size(sqlite3_file* file, sqlite3_int64* size) {
    return told(file, FileCall::size, inner(file)->pMethods->xFileSize(inner(file), size));
  }
  static int lock(sqlite3_file* file, int level) {
    return told(file, FileCall::lock, inner(file)->pMethods->xLock(inner(file), level));
  }
  static int unlock(sqlite3_file* file, int level) {
    return told(file, FileCall::unlock, inner(file)->pMethods->xUnlock(inner(file), level));
  }
  static int check_lock(sqlite3_file* file, int* reserved) {
    return told(file, FileCall::check_lock, inner(file)->pMethods->xCheckReservedLock(inner(file), reserved));
  }
  static int control(sqlite3_file* file, int operation, void* argument) {
    return told(file, FileCall::control, inner(file)->pMethods->xFileControl(inner(file), operation, argument));
  }
  // Passed straight through without observe, since these return a size and a set of flags rather
  // than a result code.
  static int sector_size(sqlite3_file* file) { return inner(file)->pMethods->xSectorSize(inner(file)); }
  static int device_characteristics(sqlite3_file* file) {
    return inner(file)->pMethods->xDeviceCharacteristics(inner(file));
  }
  // All three shared-memory calls that return a code are reported as the same kind, shared_memory.
  static int shm_map(sqlite3_file* file, int region, int size, int extend, void volatile** memory) {
    return told(file, FileCall::shared_memory,
                inner(file)->pMethods->xShmMap(inner(file), region, size, extend, memory));
  }
  static int shm_lock(sqlite3_file* file, int offset, int count, int flags) {
    return told(file, FileCall::shared_memory, inner(file)->pMethods->xShmLock(inner(file), offset, count, flags));
  }
  // Returns nothing, so there is nothing to observe.
  static void shm_barrier(sqlite3_file* file) { inner(file)->pMethods->xShmBarrier(inner(file)); }
  static int shm_unmap(sqlite3_file* file, int remove) {
    return told(file, FileCall::shared_memory, inner(file)->pMethods->xShmUnmap(inner(file), remove));
  }

  // Version 1 for a file without shared memory, 2 with it. Neither offers
  // SQLite a memory mapping of the file (version 3), so that every read of it
  // comes back through `read`, a failing one as an error code.
  static constexpr sqlite3_io_methods kPlain = {
      1, close, read, write, truncate, sync, size, lock, unlock, check_lock, control, sector_size,
      device_characteristics, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
  // Chosen only when the base file's methods are version 2 or higher and actually provide xShmMap.
  static constexpr sqlite3_io_methods kShared = {
      2, close, read, write, truncate, sync, size, lock, unlock, check_lock, control, sector_size,
      device_characteristics, shm_map, shm_lock, shm_barrier, shm_unmap, nullptr, nullptr};
};

ObservingVfs::ObservingVfs(sqlite3_vfs* base, std::string name) : base_(base), name_(std::move(name)) {
  // Version 2 lets SQLite call xCurrentTimeInt64, but not the version-3 system-call hooks, which
  // are left unset.
  vfs_.iVersion = 2;
  // SQLite allocates this many bytes for each open file: the header plus the base file system's
  // own size.
  vfs_.szOsFile = static_cast<int>(ObservedFile::kHeader) + base->szOsFile;
  vfs_.mxPathname = base->mxPathname;
  vfs_.zName = name_.c_str();
  // Lets the captureless lambdas below, which convert to SQLite's plain function pointers, find
  // this object through of(vfs).
  vfs_.pAppData = this;
  vfs_.xOpen = [](sqlite3_vfs* vfs, sqlite3_filename name, sqlite3_file* file, int flags, int* out_flags) {
    return of(vfs).open(name, file, flags, out_flags);
  };
  vfs_.xDelete = [](sqlite3_vfs* vfs, const char* name, int sync_folder) { return of(vfs).remove(name, sync_folder); };
  vfs_.xAccess = [](sqlite3_vfs* vfs, const char* name, int flags, int* result) {
    return of(vfs).access(name, flags, result);
  };
  // The rest is the base file system's, each called with the base itself,
  // whose functions read their own data from it.
  vfs_.xFullPathname = [](sqlite3_vfs* vfs, const char* name, int size, char* out) {
    return of(vfs).base_->xFullPathname(of(vfs).base_, name, size, out);
  };
  vfs_.xDlOpen = [](sqlite3_vfs* vfs, const char* name) { return of(vfs).base_->xDlOpen(of(vfs).base_, name); };
  vfs_.xDlError = [](sqlite3_vfs* vfs, int size, char* message) {
    of(vfs).base_->xDlError(of(vfs).base_, size, message);
  };
  vfs_.xDlSym = [](sqlite3_vfs* vfs, void* library, const char* symbol) {
    return of(vfs).base_->xDlSym(of(vfs).base_, library, symbol);
  };
  vfs_.xDlClose = [](sqlite3_vfs* vfs, void* library) { of(vfs).base_->xDlClose(of(vfs).base_, library); };
  vfs_.xRandomness = [](sqlite3_vfs* vfs, int size, char* out) {
    return of(vfs).base_->xRandomness(of(vfs).base_, size, out);
  };
  vfs_.xSleep = [](sqlite3_vfs* vfs, int microseconds) { return of(vfs).base_->xSleep(of(vfs).base_, microseconds); };
  vfs_.xCurrentTime = [](sqlite3_vfs* vfs, double* now) { return of(vfs).base_->xCurrentTime(of(vfs).base_, now); };
  vfs_.xGetLastError = [](sqlite3_vfs* vfs, int size, char* message) {
    return of(vfs).base_->xGetLastError(of(vfs).base_, size, message);
  };
  // Falls back on the base's day-based clock and converts days to milliseconds. For example,
  // 2460000.5 days × 86400000 = 212544043200000 ms.
  vfs_.xCurrentTimeInt64 = [](sqlite3_vfs* vfs, sqlite3_int64* now) {
    sqlite3_vfs* base = of(vfs).base_;
    if (base->iVersion >= 2 && base->xCurrentTimeInt64 != nullptr) return base->xCurrentTimeInt64(base, now);
    double days = 0;
    const int rc = base->xCurrentTime(base, &days);
    *now = static_cast<sqlite3_int64>(days * 86400000.0);
    return rc;
  };
}

ObservingVfs::~ObservingVfs() {
  if (registered_) sqlite3_vfs_unregister(&vfs_);
}

bool ObservingVfs::register_vfs(bool as_default) {
  // Records whether registration succeeded, so the destructor unregisters only a wrapper SQLite
  // actually knows.
  registered_ = sqlite3_vfs_register(&vfs_, as_default ? 1 : 0) == SQLITE_OK;
  return registered_;
}

int ObservingVfs::open(sqlite3_filename name, sqlite3_file* file, int flags, int* out_flags) {
  // The header is filled in before the base open, so that every later call on this file can reach
  // the wrapper and its name.
  ObservedFile& observed = ObservedFile::of(file);
  observed.vfs = this;
  observed.name = name;
  sqlite3_file* inner = ObservedFile::inner(file);
  // Cleared so that a base open which fails without setting methods can be told apart from one
  // that set them.
  inner->pMethods = nullptr;
  const int opened = base_->xOpen(base_, name, inner, flags, out_flags);
  // SQLite closes a file whose methods are set, even after a failed open.
  if (inner->pMethods == nullptr) {
    // Leaving the outer methods unset as well means SQLite forwards no close to a base file that
    // was never opened.
    file->pMethods = nullptr;
  } else {
    const bool shared = inner->pMethods->iVersion >= 2 && inner->pMethods->xShmMap != nullptr;
    file->pMethods = shared ? &ObservedFile::kShared : &ObservedFile::kPlain;
  }
  // Every open is reported, failed ones included, with the base result.
  return observe(name, FileCall::open, opened);
}

// Deleting and access checks have no open file, so they are reported by name alone.
int ObservingVfs::remove(const char* name, int sync_folder) {
  return observe(name, FileCall::remove, base_->xDelete(base_, name, sync_folder));
}

int ObservingVfs::access(const char* name, int flags, int* result) {
  return observe(name, FileCall::access, base_->xAccess(base_, name, flags, result));
}

}  // namespace depot::database
