#pragma once
// The stock listing's pairs as a careful hand-written program lists them in
// their order (product name, warehouse name, then the ids) without sorting
// the pairs: the active warehouses read once in name order, the active
// products in name order, and each product's balance rows by its key. The
// texts of a product's and of a warehouse's cells are made once and each
// line put together from them.
#include <sqlite3.h>

#include "support/buffered_output.hpp"

namespace depot::bench {

// The stock CSV, header included: as it is, or as the inside of a JSON string.
void plain_stock_csv(sqlite3* db, BufferedOutput& out, bool as_json_string);

// The stock listing's rows as a JSON array of objects, keys in byte order.
void plain_stock_rows_json(sqlite3* db, BufferedOutput& out);

}  // namespace depot::bench
