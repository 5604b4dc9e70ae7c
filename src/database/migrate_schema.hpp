#pragma once
#include "database/sqlite.hpp"
#include "lib/result.hpp"

namespace depot::database {

// Brings a version-1 database to version 2 in one transaction (true); a
// version-2 database is left untouched (false). INCOMPATIBLE_DATABASE when the identity row
// cannot be read, STORAGE_ERROR when the script fails (its transaction is
// then rolled back and the file stays at version 1).
Result<bool> migrate_schema(Connection& connection);

}  // namespace depot::database
