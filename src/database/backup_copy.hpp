#pragma once
#include <filesystem>

#include "database/sqlite.hpp"
#include "lib/result.hpp"

namespace depot::database {

// Writes a copy of `source` as the new file `target`, in its existing folder:
// the online copy goes into a temporary file of that folder, which is stored
// without a write-ahead log (so the copy stands alone and can later be read
// from a read-only folder without side files), synced and validated, and only
// then takes the name `target`, never replacing anything that holds it by
// then (FILE_EXISTS). INVALID_PATH when no file can be made in the folder.
// On any failure no file is left under either name.
// Database failures are mapped; a failed validation answers its own code.
Result<void> publish_database_copy(Connection& source, const std::filesystem::path& target);

}  // namespace depot::database
