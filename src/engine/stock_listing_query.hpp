#pragma once
// The row query behind the flat movement listing, and the row counts that
// size the flat listings' texts.
#include <cstdint>
#include <string>

#include "database/sqlite.hpp"
#include "lib/result.hpp"

namespace depot {

// Every movement with its product, warehouse, document and operator, newest
// first.
const std::string& movement_rows_sql();

// How many rows each listing gives (the stock listing: one per active product
// and active warehouse), counted from the tables without reading the rows:
// the listings size their text with it.
Result<std::int64_t> count_stock_rows(database::Connection& connection);
Result<std::int64_t> count_movement_rows(database::Connection& connection);

}  // namespace depot
