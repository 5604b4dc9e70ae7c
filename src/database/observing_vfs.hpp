#pragma once
// An SQLite file system laid over another one: every call passes to that
// other file system, and the result of every call on a file opened through
// it is shown to `observe` before SQLite sees it. The seam through which the
// program tells a failing disk from a damaged file, and through which tests
// make a disk fail.
#include <sqlite3.h>

#include <string>

namespace depot::database {

// The calls on a file, and on its name.
enum class FileCall {
  open,
  remove,
  access,
  close,
  read,
  write,
  truncate,
  sync,
  size,
  lock,
  unlock,
  check_lock,
  control,
  shared_memory,
};

class ObservingVfs {
 public:
  // Over `base`, under the name `name`; not registered yet.
  ObservingVfs(sqlite3_vfs* base, std::string name);
  ObservingVfs(const ObservingVfs&) = delete;
  ObservingVfs& operator=(const ObservingVfs&) = delete;
  // Unregistered, if it was. Every connection opened through it must be
  // closed by then.
  virtual ~ObservingVfs();

  // Makes it known to SQLite, as the default file system with `as_default`.
  bool register_vfs(bool as_default);
  // To hand to sqlite3_open_v2.
  const char* name() const { return name_.c_str(); }

 protected:
  sqlite3_vfs* base() const { return base_; }

  // What SQLite is told of `call` on the file `file` (the name it was opened
  // under, null for a temporary file without one): `result` as it is,
  // unless the observer answers another.
  virtual int observe(const char* /*file*/, FileCall /*call*/, int result) { return result; }
  // Opens `name` through the base file system, observed. A file system
  // that refuses a name overrides this and calls it for the names it takes.
  virtual int open(sqlite3_filename name, sqlite3_file* file, int flags, int* out_flags);
  // Passed to the base file system, observed.
  virtual int remove(const char* name, int sync_folder);
  virtual int access(const char* name, int flags, int* result);

 private:
  friend struct ObservedFile;
  static ObservingVfs& of(sqlite3_vfs* vfs) { return *static_cast<ObservingVfs*>(vfs->pAppData); }

  sqlite3_vfs vfs_{};
  sqlite3_vfs* base_;
  std::string name_;
  bool registered_ = false;
};

}  // namespace depot::database
