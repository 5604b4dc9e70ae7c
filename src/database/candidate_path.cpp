#include "database/candidate_path.hpp"

#include <string>

#include "database/backup_files.hpp"

namespace depot::database {

Result<std::filesystem::path> resolve_candidate(std::string_view text, const std::filesystem::path& data_dir) {
  // A NUL byte would cut the name short in the system call, and a relative
  // path would resolve against the program's working folder.
  if (text.find('\0') != std::string_view::npos) return fail("INVALID_PATH");
  const std::filesystem::path path{std::string(text)};
  if (!path.is_absolute()) return fail("INVALID_PATH");
  return resolve_outside(path, data_dir);
}

}  // namespace depot::database
