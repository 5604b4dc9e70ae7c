#pragma once
#include <sqlite3.h>

#include <atomic>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "lib/result.hpp"

namespace depot::database {

// An SQLite file system that reaches one database file of one folder and the
// logs SQLite keeps beside it, and nothing else: a rollback journal may name
// any other file as its super-journal, for SQLite to read as a list of
// journals and delete. Every other name is reported absent and refused, and
// the refusal is remembered, so that a file asking for another is told apart
// from a failing disk. Temporary files SQLite makes without a name pass.
// Everything else is done by the default file system. Registered under a
// name of its own for the life of the object, which must outlive the
// connections opened through it.
class PrivateFolderVfs {
 public:
  // For `database` (an absolute path without links, as SQLite resolves it).
  // STORAGE_ERROR when it cannot be registered.
  static Result<std::unique_ptr<PrivateFolderVfs>> make(const std::filesystem::path& database);

  PrivateFolderVfs(const PrivateFolderVfs&) = delete;
  PrivateFolderVfs& operator=(const PrivateFolderVfs&) = delete;
  ~PrivateFolderVfs();

  // To hand to sqlite3_open_v2.
  const char* name() const { return name_.c_str(); }
  // Whether SQLite asked for a file outside the folder.
  bool refused_a_name() const { return refused_; }

 private:
  PrivateFolderVfs(sqlite3_vfs* base, const std::filesystem::path& database);
  static PrivateFolderVfs& of(sqlite3_vfs* vfs) { return *static_cast<PrivateFolderVfs*>(vfs->pAppData); }
  bool reaches(const char* name) const;

  static int open(sqlite3_vfs* vfs, sqlite3_filename name, sqlite3_file* file, int flags, int* out_flags);
  static int remove(sqlite3_vfs* vfs, const char* name, int sync_folder);
  static int access(sqlite3_vfs* vfs, const char* name, int flags, int* result);

  sqlite3_vfs vfs_{};
  sqlite3_vfs* base_;
  std::string name_;
  std::vector<std::string> files_;
  std::atomic<bool> refused_ = false;
};

}  // namespace depot::database
