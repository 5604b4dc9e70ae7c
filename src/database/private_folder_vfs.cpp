/*
 * make() finds SQLite's default file system, wraps it under a numbered name and registers it
 * without making it the default. The constructor lists the only four names it reaches. open,
 * remove and access check each name against that list, and observe() records any storage fault met
 * by a call on those files.
 */
#include "database/private_folder_vfs.hpp"

#include <algorithm>

namespace depot::database {

Result<std::unique_ptr<PrivateFolderVfs>> PrivateFolderVfs::make(const std::filesystem::path& database) {
  sqlite3_vfs* base = sqlite3_vfs_find(nullptr);
  if (base == nullptr) return fail("STORAGE_ERROR");
  // The shared atomic counter gives every instance a distinct name, "korvel-private-1",
  // "korvel-private-2" and so on, even when made from several threads.
  static std::atomic<unsigned long> made = 0;
  std::unique_ptr<PrivateFolderVfs> vfs(
      new PrivateFolderVfs(base, "korvel-private-" + std::to_string(++made), database));
  if (!vfs->register_vfs(false)) return fail("STORAGE_ERROR");
  return vfs;
}

PrivateFolderVfs::PrivateFolderVfs(sqlite3_vfs* base, std::string name, const std::filesystem::path& database)
    : ObservingVfs(base, std::move(name)) {
  // Names are compared as exact text. For "/d/x.db" these are "/d/x.db", "/d/x.db-journal",
  // "/d/x.db-wal" and "/d/x.db-shm".
  for (const char* suffix : {"", "-journal", "-wal", "-shm"}) files_.push_back(database.string() + suffix);
}

bool PrivateFolderVfs::reaches(const char* name) const {
  return std::ranges::any_of(files_, [&](const std::string& file) { return file == name; });
}

int PrivateFolderVfs::observe(const char* /*file*/, FileCall /*call*/, int result) {
  if (is_storage_fault(result)) faulted_ = true;
  return result;
}

int PrivateFolderVfs::open(sqlite3_filename name, sqlite3_file* file, int flags, int* out_flags) {
  // This program never writes a transaction over several files, so no file
  // of its own is ever a super-journal.
  if (name != nullptr && (!reaches(name) || (flags & SQLITE_OPEN_SUPER_JOURNAL) != 0)) {
    refused_ = true;
    // With no methods set, SQLite makes no call to close on a file whose open failed.
    file->pMethods = nullptr;
    return SQLITE_CANTOPEN;
  }
  return ObservingVfs::open(name, file, flags, out_flags);
}

int PrivateFolderVfs::remove(const char* name, int sync_folder) {
  if (!reaches(name)) {
    refused_ = true;
    return SQLITE_IOERR_DELETE;
  }
  return ObservingVfs::remove(name, sync_folder);
}

int PrivateFolderVfs::access(const char* name, int flags, int* result) {
  if (!reaches(name)) {
    // The outside name is reported absent with SQLITE_OK rather than failed, so SQLite goes on as
    // if there were no such file.
    refused_ = true;
    *result = 0;
    return SQLITE_OK;
  }
  return ObservingVfs::access(name, flags, result);
}

}  // namespace depot::database
