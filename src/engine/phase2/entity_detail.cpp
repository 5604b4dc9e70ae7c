#include <string>

#include "engine/helpers.hpp"
#include "engine/phase2/list_filters.hpp"
#include "engine/phase2/movement_ledger.hpp"
#include "engine/phase2/products.hpp"
#include "engine/phase2/stock_report.hpp"

namespace depot {

namespace {

constexpr std::int64_t kDetailStockRows = 100;
constexpr std::int64_t kDetailMovements = 20;

struct DetailSubject {
  const char* record_sql;
  const char* filter_key;  // the stock report's and the ledger's filter
};

const DetailSubject kProduct{"SELECT * FROM products WHERE id=?1", "product_id"};
const DetailSubject kWarehouse{"SELECT * FROM warehouses WHERE id=?1", "warehouse_id"};

// An unknown id is no error: the record is null and both lists come back
// empty, as their filters match nothing.
EngineResult entity_detail(AppState& state, const Json& args, const DetailSubject& subject) {
  auto& connection = state.connection;
  const std::string id = DEPOT_TRY(required_string(args, "id"));
  Json records = DEPOT_TRY(query_json(connection, subject.record_sql, {id}));
  Json filters = {{subject.filter_key, id}, {"limit", kDetailStockRows}, {"offset", page_offset(args)}};
  Json stock = DEPOT_TRY(stock_report(connection, filters, false));
  filters["limit"] = kDetailMovements;
  filters["offset"] = 0;
  Json movements = DEPOT_TRY(movement_ledger(connection, filters, false));
  return Json{{"record", records.empty() ? Json(nullptr) : std::move(records[0])},
              {"stock", std::move(stock)},
              {"movements", std::move(movements)}};
}

}  // namespace

EngineResult product_detail(AppState& state, const SessionUser& /*user*/, const Json& args) {
  return entity_detail(state, args, kProduct);
}

EngineResult warehouse_detail(AppState& state, const SessionUser& /*user*/, const Json& args) {
  return entity_detail(state, args, kWarehouse);
}

}  // namespace depot
