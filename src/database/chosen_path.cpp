#include "database/chosen_path.hpp"

#include <sys/stat.h>

#include <cerrno>
#include <string>

namespace depot::database {

Result<std::filesystem::path> check_chosen_path(std::string_view text) {
  // A NUL byte would cut the name short in the system call, past every check.
  if (text.find('\0') != std::string_view::npos) return fail("INVALID_PATH");
  // A relative path would resolve against the program's working folder,
  // which the user never chose.
  std::filesystem::path path{std::string(text)};
  if (!path.is_absolute()) return fail("INVALID_PATH");
  const std::filesystem::path name = path.filename();
  if (name.empty() || name == "." || name == "..") return fail("INVALID_PATH");
  struct stat entry {};
  if (::lstat(path.c_str(), &entry) != 0) {
    if (errno == ENOENT) return path;
    return fail("INVALID_PATH");
  }
  if (!S_ISREG(entry.st_mode)) return fail("INVALID_PATH");
  return path;
}

}  // namespace depot::database
