#pragma once
// The file a backup candidate's path names. Unlike a path chosen for writing,
// a candidate is only read, so links are followed to the file they name.
#include <filesystem>
#include <string_view>

#include "lib/result.hpp"

namespace depot::database {

// The canonical form of `path` (links and relative parts resolved). The
// path must be absolute and resolve outside the data folder: INVALID_PATH
// when it does not, when nothing is there or a link leads nowhere.
// INVALID_BACKUP when what it names is not a plain file (a folder, FIFO,
// socket or device), told by its attributes alone: it is never opened, so a
// FIFO cannot keep the caller waiting for a writer.
Result<std::filesystem::path> resolve_candidate(std::string_view path, const std::filesystem::path& data_dir);

}  // namespace depot::database
