#include "database/backup_copy.hpp"

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <string>

#include "database/backup_temporary.hpp"
#include "database/file_publish.hpp"
#include "database/leftovers.hpp"
#include "database/online_copy.hpp"
#include "database/untouched_file.hpp"
#include "database/validate_database.hpp"
#include "engine/storage_error.hpp"

namespace depot::database {

namespace {

// The file format bytes of the header (offsets 18 and 19): 2 marks a file
// that keeps a write-ahead log, 1 one that does not.
constexpr off_t kFormatVersionOffset = 18;

// Fills the empty file `path` with an online copy of `source`. The copy
// needs no journal of its own: until it is complete nothing refers to it.
Result<void> copy_into(Connection& source, const std::filesystem::path& path) {
  const std::string name = sqlite_file_name(path);
  if (name.empty()) return fail("STORAGE_ERROR");
  Connection copy = DEPOT_TRY(mapped(Connection::open(name, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX)));
  DEPOT_TRY_VOID(mapped(copy.exec("PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF;")));
  return mapped(copy_database(source, copy));
}

// The copied first page still carries the live file's write-ahead-log mark;
// the copy holds every page itself, so the mark becomes the plain one, which
// is what leaving write-ahead logging writes too. Then the whole file goes to
// the disk.
Result<void> stand_alone_and_sync(const std::filesystem::path& path) {
  const int fd = ::open(path.c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return fail("STORAGE_ERROR");
  const unsigned char plain[2] = {1, 1};
  const bool written = ::pwrite(fd, plain, sizeof plain, kFormatVersionOffset) == sizeof plain && ::fsync(fd) == 0;
  ::close(fd);
  if (!written) return fail("STORAGE_ERROR");
  return {};
}

Result<void> check_copy(const std::filesystem::path& path) {
  Connection copy = DEPOT_TRY(mapped(open_untouched(path)));
  return validate_database(copy);
}

}  // namespace

Result<void> publish_database_copy(Connection& source, const std::filesystem::path& target) {
  // What a killed export or backup left in this folder goes first.
  remove_stale_temporary_files(target.parent_path());
  BackupTemporary temporary = DEPOT_TRY(BackupTemporary::create(target.parent_path()));
  DEPOT_TRY_VOID(copy_into(source, temporary.path()));
  DEPOT_TRY_VOID(stand_alone_and_sync(temporary.path()));
  DEPOT_TRY_VOID(check_copy(temporary.path()));
  DEPOT_TRY_VOID(publish_new_file(temporary.path(), target));
  temporary.published();
  return {};
}

}  // namespace depot::database
