#pragma once
// The flat stock listing (reports.stock, stock.snapshot) as JSON text: one
// object per (active product, active warehouse) pair, in the walk's order
// (product name, warehouse name, then the ids), keys in byte order as every
// JSON object of the system, with the pair's balance (0 when none) and its
// alert.
#include "database/sqlite.hpp"
#include "lib/result.hpp"

namespace depot {

// The array of stock rows, or the mapped database failure (a REAL value in a
// row included).
Result<JsonText> stock_listing_text(database::Connection& connection);

}  // namespace depot
