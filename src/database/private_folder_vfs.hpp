#pragma once
#include <sqlite3.h>

#include <atomic>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "database/observing_vfs.hpp"
#include "database/sqlite.hpp"
#include "lib/result.hpp"

namespace depot::database {

// An SQLite file system that reaches one database file of one folder and the
// logs SQLite keeps beside it, and nothing else: a rollback journal may name
// any other file as its super-journal, for SQLite to read as a list of
// journals and delete. Every other name is reported absent and refused, and
// the refusal is remembered, so that a file asking for another is told apart
// from a failing disk. A failing disk, a full one or a lack of memory met by
// any call on those files is remembered too, so that what a check makes of
// a page it could not read is not taken for the file's own damage. Temporary
// files SQLite makes without a name pass. Everything else is done by the
// default file system. Registered under a name of its own for the life of
// the object, which must outlive the connections opened through it.
class PrivateFolderVfs : public ObservingVfs {
 public:
  // For `database` (an absolute path without links, as SQLite resolves it).
  // STORAGE_ERROR when it cannot be registered.
  static Result<std::unique_ptr<PrivateFolderVfs>> make(const std::filesystem::path& database);

  // Whether SQLite asked for a file outside the folder.
  bool refused_a_name() const { return refused_; }
  // Whether a call on its files failed for want of a working disk, of room
  // or of memory (is_storage_fault).
  bool met_storage_fault() const { return faulted_; }

 protected:
  int observe(const char* file, FileCall call, int result) override;
  int open(sqlite3_filename name, sqlite3_file* file, int flags, int* out_flags) override;
  int remove(const char* name, int sync_folder) override;
  int access(const char* name, int flags, int* result) override;

 private:
  PrivateFolderVfs(sqlite3_vfs* base, std::string name, const std::filesystem::path& database);
  bool reaches(const char* name) const;

  std::vector<std::string> files_;
  std::atomic<bool> refused_ = false;
  std::atomic<bool> faulted_ = false;
};

}  // namespace depot::database
