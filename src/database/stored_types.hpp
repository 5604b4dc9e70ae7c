#pragma once
#include "database/sqlite.hpp"
#include "lib/result.hpp"

namespace depot::database {

// Every value of `checked` has the storage class its column is declared with
// in `reference` (INTEGER columns hold integers, TEXT columns text, nullable
// columns NULL as well): SQLite keeps a REAL or a BLOB in an INTEGER column,
// and the engine reads such a value as garbage. One scan per table of
// `reference`, whose tables `checked` must already hold with the same columns.
// INVALID_BACKUP on any other value or a failed scan.
Result<void> check_stored_types(Connection& checked, Connection& reference);

}  // namespace depot::database
