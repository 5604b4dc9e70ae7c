#include "database/file_publish.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>  // renameat2, RENAME_NOREPLACE

namespace depot::database {

namespace fs = std::filesystem;

namespace {

std::error_code last_error() { return {errno, std::generic_category()}; }

// The file system does not offer the operation at all (as opposed to
// refusing it for these names).
bool unsupported(int error) { return error == EINVAL || error == ENOSYS || error == EOPNOTSUPP; }

std::error_code link_then_unlink(const fs::path& from, const fs::path& to) {
  if (::link(from.c_str(), to.c_str()) != 0) return last_error();
  // Both names hold the file now; the temporary one goes.
  ::unlink(from.c_str());
  return {};
}

// Last resort on file systems without either atomic form (some network
// shares): a name that appears between the check and the rename is lost.
std::error_code check_then_rename(const fs::path& from, const fs::path& to) {
  struct stat entry {};
  if (::lstat(to.c_str(), &entry) == 0) return std::make_error_code(std::errc::file_exists);
  if (errno != ENOENT) return last_error();
  if (::rename(from.c_str(), to.c_str()) != 0) return last_error();
  return {};
}

}  // namespace

std::error_code rename_without_replacing(const fs::path& from, const fs::path& to) {
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return {};
  if (!unsupported(errno)) return last_error();
  const std::error_code linked = link_then_unlink(from, to);
  if (!linked || !(unsupported(linked.value()) || linked.value() == EPERM)) return linked;
  return check_then_rename(from, to);
}

bool refused_by_folder(const std::error_code& error) {
  if (error.category() != std::generic_category() && error.category() != std::system_category()) return false;
  const int code = error.value();
  return code == EACCES || code == EPERM || code == EROFS || code == ENAMETOOLONG;
}

Result<void> sync_folder(const fs::path& folder) {
  const int descriptor = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (descriptor < 0) return fail("STORAGE_ERROR");
  const bool synced = ::fsync(descriptor) == 0 || unsupported(errno);
  ::close(descriptor);
  if (!synced) return fail("STORAGE_ERROR");
  return {};
}

Result<void> publish_new_file(const fs::path& temporary, const fs::path& target) {
  const std::error_code renamed = rename_without_replacing(temporary, target);
  if (renamed == std::errc::file_exists) return fail("FILE_EXISTS");
  if (renamed) return fail(refused_by_folder(renamed) ? "INVALID_PATH" : "STORAGE_ERROR");
  if (auto synced = sync_folder(target.parent_path()); !synced) {
    ::unlink(target.c_str());
    return synced;
  }
  return {};
}

}  // namespace depot::database
