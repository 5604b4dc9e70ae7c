#include "database/private_folder_vfs.hpp"

#include <algorithm>

namespace depot::database {

Result<std::unique_ptr<PrivateFolderVfs>> PrivateFolderVfs::make(const std::filesystem::path& database) {
  sqlite3_vfs* base = sqlite3_vfs_find(nullptr);
  if (base == nullptr) return fail("STORAGE_ERROR");
  std::unique_ptr<PrivateFolderVfs> vfs(new PrivateFolderVfs(base, database));
  if (sqlite3_vfs_register(&vfs->vfs_, 0) != SQLITE_OK) return fail("STORAGE_ERROR");
  return vfs;
}

PrivateFolderVfs::PrivateFolderVfs(sqlite3_vfs* base, const std::filesystem::path& database) : base_(base) {
  static std::atomic<unsigned long> made = 0;
  name_ = "korvel-private-" + std::to_string(++made);
  for (const char* suffix : {"", "-journal", "-wal", "-shm"}) files_.push_back(database.string() + suffix);
  vfs_.iVersion = 2;
  vfs_.szOsFile = base->szOsFile;
  vfs_.mxPathname = base->mxPathname;
  vfs_.zName = name_.c_str();
  vfs_.pAppData = this;
  vfs_.xOpen = open;
  vfs_.xDelete = remove;
  vfs_.xAccess = access;
  // The rest is the default file system's, each called with the default
  // file system itself, whose functions read their own data from it.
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
  vfs_.xCurrentTimeInt64 = [](sqlite3_vfs* vfs, sqlite3_int64* now) {
    sqlite3_vfs* base = of(vfs).base_;
    if (base->iVersion >= 2 && base->xCurrentTimeInt64 != nullptr) return base->xCurrentTimeInt64(base, now);
    double days = 0;
    const int rc = base->xCurrentTime(base, &days);
    *now = static_cast<sqlite3_int64>(days * 86400000.0);
    return rc;
  };
}

PrivateFolderVfs::~PrivateFolderVfs() { sqlite3_vfs_unregister(&vfs_); }

bool PrivateFolderVfs::reaches(const char* name) const {
  return std::ranges::any_of(files_, [&](const std::string& file) { return file == name; });
}

int PrivateFolderVfs::open(sqlite3_vfs* vfs, sqlite3_filename name, sqlite3_file* file, int flags, int* out_flags) {
  PrivateFolderVfs& self = of(vfs);
  // This program never writes a transaction over several files, so no file
  // of its own is ever a super-journal.
  if (name != nullptr && (!self.reaches(name) || (flags & SQLITE_OPEN_SUPER_JOURNAL) != 0)) {
    self.refused_ = true;
    file->pMethods = nullptr;
    return SQLITE_CANTOPEN;
  }
  return self.base_->xOpen(self.base_, name, file, flags, out_flags);
}

int PrivateFolderVfs::remove(sqlite3_vfs* vfs, const char* name, int sync_folder) {
  PrivateFolderVfs& self = of(vfs);
  if (!self.reaches(name)) {
    self.refused_ = true;
    return SQLITE_IOERR_DELETE;
  }
  return self.base_->xDelete(self.base_, name, sync_folder);
}

int PrivateFolderVfs::access(sqlite3_vfs* vfs, const char* name, int flags, int* result) {
  PrivateFolderVfs& self = of(vfs);
  if (!self.reaches(name)) {
    self.refused_ = true;
    *result = 0;
    return SQLITE_OK;
  }
  return self.base_->xAccess(self.base_, name, flags, result);
}

}  // namespace depot::database
