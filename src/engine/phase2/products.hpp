#pragma once
// The product tools: catalogue search, code look-up for the scanner, bulk
// change, and the detail of one product or warehouse.
#include "engine/session_user.hpp"
#include "lib/app_state.hpp"
#include "lib/result.hpp"

namespace depot {

// products.search: filtered, paged product rows with `unit` and `quantity`;
// exact barcode matches first, then exact SKU matches, then by name.
EngineResult search_products(AppState& state, const SessionUser& user, const Json& args);
EngineResult product_search(database::Connection& connection, const Json& args);

// products.lookup: at most two active products whose barcode or SKU equals
// `search` (ASCII case ignored), the barcode owner first.
EngineResult lookup_products(AppState& state, const SessionUser& user, const Json& args);

// products.bulk: sets `active` or `category_id` on every listed product in
// one transaction, all or nothing. Reply {updated}.
EngineResult bulk_update_products(AppState& state, const SessionUser& user, const Json& args);

// products.detail and warehouses.detail: {record, stock, movements}: the
// record (null when unknown), a page of 100 stock rows from `offset` and the
// 20 newest movements.
EngineResult product_detail(AppState& state, const SessionUser& user, const Json& args);
EngineResult warehouse_detail(AppState& state, const SessionUser& user, const Json& args);

}  // namespace depot
