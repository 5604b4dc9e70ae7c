#pragma once
#include <string>
#include <vector>

#include "database/sqlite.hpp"
#include "lib/result.hpp"

namespace depot::database {

// The current row of `statement` as a JSON object keyed by `columns` (by
// position). NULL and BLOB read as null, INTEGER as a 64-bit number, TEXT as a
// string with ill-formed UTF-8 replaced by U+FFFD. A REAL value, or a name
// past the row's last column, is an error. Keys come out sorted; when two
// columns share a name the later one wins.
DbResult<Json> row_to_json_object(const std::vector<std::string>& columns, const Statement& statement);

}  // namespace depot::database
