#pragma once
// The named reports of the analysis screen and the exports: one of ten names
// chooses the stock report, the movement ledger, the inventory report or the
// catalogue, and the result carries the company settings and the name.
#include "database/sqlite.hpp"
#include "lib/result.hpp"

namespace depot {

// ReportResult: {company: [{key, value}], report, rows, total, summary} plus
// unitQuantities (stock reports) or unitMovements (movement reports).
// `report` missing or not text means "stock"; an unknown name (also "" or
// "Stock") is INVALID_INPUT before anything is read. "out"/"low" set the
// `alert` argument and "entries"/"exits" the `kind` argument, whatever was sent.
EngineResult build_report(database::Connection& connection, const Json& args, bool for_export);

}  // namespace depot
