#pragma once
// The row query behind the stock listings and the stock CSV.
#include "database/sqlite.hpp"
#include "lib/result.hpp"

namespace depot {

// Every (active product, active warehouse) pair ordered by product name, then
// warehouse name (byte order), with the balance (0 when none) and its alert.
EngineResult query_stock_rows(database::Connection& connection);

}  // namespace depot
