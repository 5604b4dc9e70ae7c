#pragma once
// The report operations: the movement ledger, a named report, and the CSV
// exports of a report and of the catalogue, optionally written to a file.
#include "engine/session_user.hpp"
#include "lib/app_state.hpp"
#include "lib/result.hpp"

namespace depot {

// commercial.ledger: the movement ledger, paged.
EngineResult ledger_operation(AppState& state, const SessionUser& user, const Json& args);
// commercial.report: a named report, paged.
EngineResult report_operation(AppState& state, const SessionUser& user, const Json& args);
// commercial.export: {csv, rows} of a named report built for export; written
// to `path` when it is text (replacing a file only when replace_existing is
// the JSON value true).
// Written as JSON text: the CSV is not held a second time as a JSON value.
Result<JsonText> export_report_operation(AppState& state, const SessionUser& user, const Json& args);
// products.export: the same for the catalogue, whatever `report` says.
Result<JsonText> export_products_operation(AppState& state, const SessionUser& user, const Json& args);

}  // namespace depot
