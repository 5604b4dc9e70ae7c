#include "engine/phase2/dashboard.hpp"

#include <unicode/ucal.h>

#include <array>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "database/single_row.hpp"
#include "engine/handler_table.hpp"
#include "engine/helpers.hpp"
#include "engine/phase2/row_stream.hpp"
#include "engine/phase2/stock_report.hpp"
#include "engine/phase2/stock_value.hpp"
#include "engine/storage_error.hpp"

namespace depot {

namespace {

// One row per active product: its total over all warehouses (archived ones
// included), which gives the product counts, and its total over the active
// warehouses, which its purchase price turns into its share of the stock value.
const std::string kProductStockSql =
    "SELECT p.purchase_price,p.minimum_stock,p.reorder_threshold,COALESCE(sum(b.quantity),0),"
    "COALESCE(sum(CASE WHEN w.active=1 THEN b.quantity END),0) FROM products p "
    "LEFT JOIN balances b ON b.product_id=p.id LEFT JOIN warehouses w ON w.id=b.warehouse_id "
    "WHERE p.active=1 GROUP BY p.id";

const std::string kMonthlySql =
    "SELECT count(DISTINCT CASE WHEN d.kind='entry' THEN d.id END) AS entryDocuments,"
    "count(DISTINCT CASE WHEN d.kind='exit' THEN d.id END) AS exitDocuments,"
    "COALESCE(sum(CASE WHEN m.kind='entry' THEN m.quantity ELSE 0 END),0) AS entries,"
    "COALESCE(sum(CASE WHEN m.kind='exit' THEN -m.quantity ELSE 0 END),0) AS exits "
    "FROM documents d JOIN movements m ON m.document_id=d.id WHERE d.date>=?1 AND d.date<=?2";

const std::string kRecentSql =
    "SELECT m.*,p.name AS product,w.name AS warehouse,d.reference,d.date FROM movements m "
    "JOIN products p ON p.id=m.product_id JOIN warehouses w ON w.id=m.warehouse_id "
    "JOIN documents d ON d.id=m.document_id ORDER BY m.rowid DESC LIMIT 10";

const std::string kBalancesSql = "SELECT warehouse_id,quantity FROM balances";
const std::string kActiveWarehousesSql =
    "SELECT id,name FROM warehouses WHERE active=1 ORDER BY name COLLATE BINARY,id";

// The month's documents come first (by their date index), then their
// movements: the exits of the month are never looked for among all exits.
const std::string kTopSql =
    "SELECT p.name,sum(-m.quantity) AS quantity FROM documents d CROSS JOIN movements m ON m.document_id=d.id "
    "JOIN products p ON p.id=m.product_id WHERE d.date>=?1 AND d.date<=?2 AND m.kind='exit' "
    "GROUP BY p.id ORDER BY quantity DESC LIMIT 5";

constexpr std::int64_t kLowStockRows = 20;

// The month ("%Y-%m") in Casablanca at the given moment. The zone is fixed
// by the program (not the `timezone` setting); ICU carries its rules.
Result<std::string> casablanca_month(std::int64_t now) {
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<UCalendar, decltype(&ucal_close)> calendar(
      ucal_open(u"Africa/Casablanca", -1, "en_US_POSIX", UCAL_GREGORIAN, &status), ucal_close);
  if (U_FAILURE(status)) return fail("STORAGE_ERROR");
  ucal_setMillis(calendar.get(), static_cast<UDate>(now) * 1000.0, &status);
  const int year = ucal_get(calendar.get(), UCAL_EXTENDED_YEAR, &status);
  const int month = ucal_get(calendar.get(), UCAL_MONTH, &status) + 1;
  if (U_FAILURE(status)) return fail("STORAGE_ERROR");
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02d", year, month);
  return std::string(text);
}

// `valuationCentimes`, `products`, `outOfStock` and `alerts`.
EngineResult product_figures(database::Connection& connection) {
  Wide value = 0;
  std::int64_t products = 0, out_of_stock = 0, alerts = 0;
  DEPOT_TRY_VOID(for_each_row(connection, kProductStockSql, {}, [&](database::Statement& row) -> Result<void> {
    const auto [price, minimum, reorder, quantity, active_quantity] = DEPOT_TRY(mapped(
        database::read_columns<std::int64_t, std::int64_t, std::int64_t, std::int64_t, std::int64_t>(row)));
    ++products;
    if (quantity == 0) ++out_of_stock;
    if (quantity < minimum || quantity <= reorder) ++alerts;
    return add_wide(value, static_cast<Wide>(active_quantity) * price);
  }));
  const std::string valuation = DEPOT_TRY(valuation_centimes(value));
  return Json{{"valuationCentimes", valuation},
              {"products", products},
              {"outOfStock", out_of_stock},
              {"alerts", alerts}};
}

// Per active warehouse: the products it holds (a balance above 0; a product
// has one balance per warehouse) and its total quantity, from one pass over
// the balances.
EngineResult warehouse_figures(database::Connection& connection) {
  struct Held {
    std::int64_t products = 0;
    std::int64_t quantity = 0;
  };
  std::map<std::string, Held, std::less<>> held;
  DEPOT_TRY_VOID(for_each_row(connection, kBalancesSql, {}, [&](database::Statement& row) -> Result<void> {
    const auto [warehouse_id, quantity] = DEPOT_TRY(mapped(database::read_columns<std::string, std::int64_t>(row)));
    Held& warehouse = held[warehouse_id];
    if (quantity > 0) ++warehouse.products;
    // SQLite's own sum fails the same way on overflow.
    if (__builtin_add_overflow(warehouse.quantity, quantity, &warehouse.quantity)) return fail("STORAGE_ERROR");
    return {};
  }));
  Json rows = Json::array();
  DEPOT_TRY_VOID(for_each_row(connection, kActiveWarehousesSql, {}, [&](database::Statement& row) -> Result<void> {
    const auto [id, name] = DEPOT_TRY(mapped(database::read_columns<std::string, std::string>(row)));
    const Held& warehouse = held[id];
    rows.push_back({{"name", name}, {"products", warehouse.products}, {"quantity", warehouse.quantity}});
    return {};
  }));
  return rows;
}

EngineResult first_row(database::Connection& connection, const std::string& sql,
                       const std::vector<database::SqlValue>& params) {
  const Json rows = DEPOT_TRY(query_json(connection, sql, params));
  if (rows.empty()) return fail("STORAGE_ERROR");
  return rows[0];
}

EngineResult dashboard_handler(AppState& state, const SessionUser&, const Json&) {
  return dashboard_summary(state.connection, state.now());
}

constexpr std::array<HandlerEntry, 1> kHandlers{{{"dashboard", dashboard_handler}}};

}  // namespace

EngineResult dashboard_summary(database::Connection& connection, std::int64_t now) {
  const std::string month = DEPOT_TRY(casablanca_month(now));
  // Day 31 for every month covers its last day whatever its length.
  const std::vector<database::SqlValue> bounds{month + "-01", month + "-31"};

  Json summary = DEPOT_TRY(product_figures(connection));
  summary["monthly"] = DEPOT_TRY(first_row(connection, kMonthlySql, bounds));
  summary["recent"] = DEPOT_TRY(query_json(connection, kRecentSql, {}));
  summary["warehouses"] = DEPOT_TRY(warehouse_figures(connection));
  summary["top"] = DEPOT_TRY(query_json(connection, kTopSql, bounds));
  const Json low = DEPOT_TRY(stock_report(connection, {{"alert", "low"}, {"limit", kLowStockRows}}, false));
  summary["lowStock"] = low["rows"];
  return summary;
}

std::span<const HandlerEntry> dashboard_handlers() { return kHandlers; }

}  // namespace depot
