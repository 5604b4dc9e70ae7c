#pragma once
// The inventory report: every inventory line (drafts and validated
// inventories, archived products and warehouses included), newest inventory
// first, with counts of uncounted lines and of known differences.
#include "database/sqlite.hpp"
#include "engine/row_sink.hpp"
#include "lib/result.hpp"

namespace depot {

// Filters warehouse_id, product_id, category_id, from and to (inventory date).
// {rows, total, summary: {lines, uncounted, differences}}. An export may hand
// its rows to `export_rows` as they are read (`rows` empty).
EngineResult inventory_report(database::Connection& connection, const Json& args, bool for_export,
                              RowSink* export_rows = nullptr);

}  // namespace depot
