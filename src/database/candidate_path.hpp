#pragma once
// The file a backup candidate's path names. Unlike a path chosen for writing,
// a candidate is only read, so links are followed to the file they name.
#include <filesystem>
#include <string_view>

#include "lib/result.hpp"

namespace depot::database {

// The canonical form of `path` (links and relative parts resolved). The
// path must be absolute and resolve outside the data folder: INVALID_PATH
// when it does not, when nothing is there or a link leads nowhere. What it
// names is told when it is opened (settled_candidate.hpp), since another
// program may put something else under the name in the meantime.
Result<std::filesystem::path> resolve_candidate(std::string_view path, const std::filesystem::path& data_dir);

}  // namespace depot::database
