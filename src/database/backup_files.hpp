#pragma once
// Path rules shared by the backup operations: canonical paths and the
// data-folder containment test.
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

}  // namespace depot::database
