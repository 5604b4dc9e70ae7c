#pragma once
// The builders that made the whole listings and the CSV exports from one JSON
// object per row, kept as they were: the reference that the outputs written
// straight from the rows must equal byte for byte.
#include <string>

#include "database/sqlite.hpp"
#include "lib/result.hpp"

namespace depot::testing::reference {

// Every row of the query as a JSON object (the row mapping), in one array.
Json query_rows(database::Connection& connection, const std::string& sql);

// The stock listing's rows as one statement gives them: the cross join of
// the active products and warehouses with their balances, sorted by product
// name, warehouse name (byte order), then the ids.
extern const std::string kStockRowsSql;

// The stock CSV text of the stock listing's rows.
std::string stock_csv(const Json& rows);

// The CSV text of a report result (`report` and `rows`).
std::string report_csv(const Json& result);

}  // namespace depot::testing::reference
