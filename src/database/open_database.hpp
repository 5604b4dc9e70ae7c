#pragma once
#include <filesystem>

#include "database/sqlite.hpp"
#include "lib/result.hpp"

namespace depot::database {

// Opens (creating when missing) the application's database file, writes the
// schema into a file without tables, runs the start-up check (validate,
// migrate to the current schema version, validate again) and returns the
// connection, or STORAGE_ERROR / INCOMPATIBLE_DATABASE / INVALID_BACKUP.
Result<Connection> open_main_database(const std::filesystem::path& path);

}  // namespace depot::database
