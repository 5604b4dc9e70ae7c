#include "database/candidate_path.hpp"

#include <sys/stat.h>

#include <string>

#include "database/backup_files.hpp"

namespace depot::database {

Result<std::filesystem::path> resolve_candidate(std::string_view text, const std::filesystem::path& data_dir) {
  // A NUL byte would cut the name short in the system call, and a relative
  // path would resolve against the program's working folder.
  if (text.find('\0') != std::string_view::npos) return fail("INVALID_PATH");
  const std::filesystem::path path{std::string(text)};
  if (!path.is_absolute()) return fail("INVALID_PATH");
  std::filesystem::path resolved = DEPOT_TRY(resolve_outside(path, data_dir));
  struct stat entry {};
  if (::stat(resolved.c_str(), &entry) != 0) return fail("INVALID_PATH");
  if (!S_ISREG(entry.st_mode)) return fail("INVALID_BACKUP");
  return resolved;
}

}  // namespace depot::database
