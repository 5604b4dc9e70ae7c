#pragma once
// The stock of every active product in every active warehouse, one row per
// pair (quantity 0 where no balance exists), with its alert level, filtered,
// ordered by product then warehouse name and paged, and a summary over all
// matching rows. Read only.
#include "database/sqlite.hpp"
#include "engine/row_sink.hpp"
#include "lib/result.hpp"

namespace depot {

// Largest report that may be built for export.
inline constexpr std::int64_t kMaxExportRows = 100'000;

// Filters: warehouse_id, product_id, category_id, search, alert (plus the
// common list filters, checked only); paging from limit/offset/for_print,
// ignored for export. Answers {rows, total, summary: StockSummary
// {valuationCentimes, quantity, lowCount}, unitQuantities: [{unit, quantity}]}.
// EXPORT_LIMIT for an export of more than 100000 rows; STOCK_LIMIT when the
// value sum overflows. An export may hand its rows to `export_rows` as they
// are read: it then answers only {rows: [], total}.
EngineResult stock_report(database::Connection& connection, const Json& args, bool for_export,
                          RowSink* export_rows = nullptr);

}  // namespace depot
