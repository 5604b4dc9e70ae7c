#pragma once
#include <cstdint>
#include <filesystem>

#include "database/sqlite.hpp"
#include "lib/result.hpp"

namespace depot::database {

// Copies the database file at `path`, which has passed validation at schema
// `version`, into the empty database of `into` by rebuilding it: the tables,
// their rows (row ids kept), then the indexes and the triggers, all made from
// this application's own definitions, which validation proved identical to
// the file's. Unlike an online copy, which keeps the page size of its source,
// the result has `into`'s page size. `into` must have been opened with
// SQLITE_OPEN_URI (the file is attached read-only, untouched). Database
// failures are mapped; STORAGE_ERROR when the definitions cannot be built.
Result<void> rewrite_copy(const std::filesystem::path& path, std::int64_t version, Connection& into);

}  // namespace depot::database
