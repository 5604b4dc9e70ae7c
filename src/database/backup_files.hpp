#pragma once
// Path rules shared by the backup operations: canonical paths, the data-folder
// containment test and the exclusive creation of a new file.
#include <filesystem>

#include "lib/result.hpp"

namespace depot::database {

// True when `path` equals `folder` or lies below it, compared component by
// component (both canonical): "/data-old" is not inside "/data".
bool is_inside(const std::filesystem::path& path, const std::filesystem::path& folder);

// The canonical form of `path` (links and relative parts resolved), which
// must lie outside the data folder; INVALID_PATH when either cannot be
// resolved (for example a missing file) or the path is inside.
Result<std::filesystem::path> resolve_outside(const std::filesystem::path& path,
                                              const std::filesystem::path& data_dir);

// Creates the file only if nothing exists at the path (not even a dangling
// link), readable by its owner only, and closes it at once. INVALID_PATH
// otherwise.
Result<void> create_new_file(const std::filesystem::path& path);

}  // namespace depot::database
