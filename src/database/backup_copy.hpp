#pragma once
#include <filesystem>

#include "database/sqlite.hpp"
#include "lib/result.hpp"

namespace depot::database {

// Fills the new, empty database file `path` with an online copy of `source`,
// stores it without a write-ahead log (so the file stands alone and can later
// be read from a read-only folder without side files) and validates it.
// Returns the open connection to the copy; database failures are mapped,
// a failed validation answers its own code.
Result<Connection> write_database_copy(Connection& source, const std::filesystem::path& path);

}  // namespace depot::database
