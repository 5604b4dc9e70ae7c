#pragma once
// The named reports of the analysis screen and the exports: one of ten names
// chooses the stock report, the movement ledger, the inventory report or the
// catalogue, and the result carries the company settings and the name.
#include "database/sqlite.hpp"
#include "engine/row_sink.hpp"
#include "lib/result.hpp"

namespace depot {

// ReportResult: {company: [{key, value}], report, rows, total, summary} plus
// unitQuantities (stock reports) or unitMovements (movement reports).
// `report` missing or not text means "stock"; an unknown name (also "" or
// "Stock") is INVALID_INPUT before anything is read. "out"/"low" set the
// `alert` argument and "entries"/"exits" the `kind` argument, whatever was sent.
// An export may hand the report's rows to `export_rows` as they are read;
// `rows` then stays empty.
EngineResult build_report(database::Connection& connection, const Json& args, bool for_export,
                          RowSink* export_rows = nullptr);

// The report name that build_report runs for these arguments: `report` when
// it is text, else "stock".
std::string report_name(const Json& args);

}  // namespace depot
