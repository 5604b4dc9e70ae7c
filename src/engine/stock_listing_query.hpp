#pragma once
// The row queries behind the flat stock listings and the stock CSV.
#include <string>

namespace depot {

// Every (active product, active warehouse) pair ordered by product name, then
// warehouse name (byte order), with the balance (0 when none) and its alert.
const std::string& stock_rows_sql();

// Every movement with its product, warehouse, document and operator, newest
// first.
const std::string& movement_rows_sql();

}  // namespace depot
