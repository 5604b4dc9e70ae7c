#include "engine/settings_operations.hpp"

#include "engine/catalog_queries.hpp"
#include "engine/helpers.hpp"
#include "engine/json_array_text.hpp"
#include "engine/stock_listing_query.hpp"
#include "engine/stock_listing_text.hpp"

namespace depot {

EngineResult settings_get(AppState& state, const SessionUser&, const Json&) {
  return query_json(state.connection, "SELECT key,value FROM settings ORDER BY key", {});
}

// Without a company row nothing changes and the save still succeeds: the row
// is created with the database, never by this operation.
EngineResult settings_save(AppState& state, const SessionUser& user, const Json& args) {
  const std::string company = DEPOT_TRY(required_string(args, "company"));
  auto transaction = DEPOT_TRY(begin_immediate(state.connection));
  DEPOT_TRY_VOID(execute_statement(state.connection, "UPDATE settings SET value=?1 WHERE key='company'", {company}));
  DEPOT_TRY_VOID(write_audit(state.connection, user.id, "SETTINGS_UPDATED", "company"));
  DEPOT_TRY_VOID(commit(transaction));
  return Json{{"ok", true}};
}

// rowid order is insertion order, which created_at (whole seconds) cannot tell apart.
EngineResult audit_list(AppState& state, const SessionUser&, const Json&) {
  return query_json(state.connection, "SELECT * FROM audit_logs ORDER BY rowid DESC LIMIT 1000", {});
}

Result<JsonText> stock_snapshot(AppState& state, const SessionUser&, const Json&) {
  return stock_listing_text(state.connection);
}

Result<JsonText> stock_movements(AppState& state, const SessionUser&, const Json&) {
  const std::int64_t rows = DEPOT_TRY(count_movement_rows(state.connection));
  return query_json_text(state.connection, movement_rows_sql(), {}, rows);
}

}  // namespace depot
