/*
 * Provides two read-only inventory handlers that answer query rows as JSON: every inventory header
 * with its warehouse name, and one inventory's lines joined to their product details.
 */
#include <string>

#include "engine/helpers.hpp"
#include "engine/inventory.hpp"

namespace depot {

// Newest first by rowid; the session user and the arguments are not used.
EngineResult inventory_list(AppState& state, const SessionUser&, const Json&) {
  return query_json(state.connection,
                    "SELECT i.*,w.name AS warehouse FROM inventories i JOIN warehouses w ON w.id=i.warehouse_id "
                    "ORDER BY i.rowid DESC",
                    {});
}

EngineResult inventory_lines(AppState& state, const SessionUser&, const Json& args) {
  // A failing required_string result ends the call through DEPOT_TRY before any query runs; the
  // lines come back sorted by product name.
  const std::string id = DEPOT_TRY(required_string(args, "id"));
  return query_json(state.connection,
                    "SELECT l.*,p.name,p.sku,p.barcode,p.unit_id FROM inventory_lines l JOIN products p ON "
                    "p.id=l.product_id WHERE inventory_id=?1 ORDER BY p.name",
                    {id});
}

}  // namespace depot
