#pragma once
// The row queries behind the flat stock listings and the stock CSV.
#include <cstdint>
#include <string>

#include "database/sqlite.hpp"
#include "lib/result.hpp"

namespace depot {

// Every (active product, active warehouse) pair ordered by product name, then
// warehouse name (byte order), with the balance (0 when none) and its alert.
const std::string& stock_rows_sql();

// The same pairs in the same order with only the stock CSV's five values:
// SKU, product name, warehouse name, balance (0 when none), purchase price.
const std::string& stock_csv_rows_sql();

// Every movement with its product, warehouse, document and operator, newest
// first.
const std::string& movement_rows_sql();

// How many rows each query gives, counted from the tables without reading
// the rows: the listings size their text with it.
Result<std::int64_t> count_stock_rows(database::Connection& connection);
Result<std::int64_t> count_movement_rows(database::Connection& connection);

}  // namespace depot
