#pragma once
// The settings rows, the audit log and the flat stock listings and stock CSV,
// as the dispatcher calls them once the session and the permission passed.
#include "engine/session_user.hpp"
#include "lib/app_state.hpp"
#include "lib/result.hpp"

namespace depot {

// Every settings row ({key, value}) by key.
EngineResult settings_get(AppState& state, const SessionUser& user, const Json& args);

// Stores args.company as the company name; replies {"ok": true}.
EngineResult settings_save(AppState& state, const SessionUser& user, const Json& args);

// The newest 1000 audit entries, newest first.
EngineResult audit_list(AppState& state, const SessionUser& user, const Json& args);

// One row per active product and active warehouse, with the balance and its
// alert. Written as JSON text straight from the rows: the listing is not paged.
Result<JsonText> stock_snapshot(AppState& state, const SessionUser& user, const Json& args);

// Every movement with its product, warehouse, document and operator, newest
// first, written the same way.
Result<JsonText> stock_movements(AppState& state, const SessionUser& user, const Json& args);

// The stock CSV as text: {"csv": text}.
Result<JsonText> reports_csv(AppState& state, const SessionUser& user, const Json& args);

// Writes the stock CSV to args.path as a new file outside the data folder.
EngineResult reports_export(AppState& state, const SessionUser& user, const Json& args);

}  // namespace depot
