#include "engine/phase2/dashboard.hpp"

#include <unicode/ucal.h>

#include <array>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "engine/handler_table.hpp"
#include "engine/helpers.hpp"
#include "engine/phase2/stock_report.hpp"
#include "engine/phase2/stock_value.hpp"
#include "engine/storage_error.hpp"

namespace depot {

namespace {

const std::string kValuationSql =
    "SELECT b.quantity,p.purchase_price FROM balances b JOIN products p ON p.id=b.product_id "
    "JOIN warehouses w ON w.id=b.warehouse_id WHERE p.active=1 AND w.active=1";

// Totals over all warehouses, archived ones included.
const std::string kProductCountsSql =
    "SELECT count(*) AS products,COALESCE(sum(CASE WHEN quantity=0 THEN 1 ELSE 0 END),0) AS outOfStock,"
    "COALESCE(sum(CASE WHEN quantity<minimum_stock OR quantity<=reorder_threshold THEN 1 ELSE 0 END),0) AS alerts "
    "FROM (SELECT p.id,p.minimum_stock,p.reorder_threshold,COALESCE(sum(b.quantity),0) AS quantity "
    "FROM products p LEFT JOIN balances b ON b.product_id=p.id WHERE p.active=1 GROUP BY p.id)";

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

const std::string kWarehousesSql =
    "SELECT w.name,count(DISTINCT CASE WHEN b.quantity>0 THEN b.product_id END) AS products,"
    "COALESCE(sum(b.quantity),0) AS quantity FROM warehouses w LEFT JOIN balances b ON b.warehouse_id=w.id "
    "WHERE w.active=1 GROUP BY w.id ORDER BY w.name COLLATE BINARY";

const std::string kTopSql =
    "SELECT p.name,sum(-m.quantity) AS quantity FROM movements m JOIN products p ON p.id=m.product_id "
    "JOIN documents d ON d.id=m.document_id WHERE m.kind='exit' AND d.date>=?1 AND d.date<=?2 "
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

Result<std::string> stock_valuation(database::Connection& connection) {
  auto statement = connection.cached(kValuationSql);
  if (!statement) return storage_failure(statement.error());
  auto& query = **statement;
  Wide sum = 0;
  while (true) {
    auto has_row = query.step();
    if (!has_row) return storage_failure(has_row.error());
    if (!*has_row) break;
    DEPOT_TRY_VOID(add_wide(sum, static_cast<Wide>(query.column_int(0)) * query.column_int(1)));
  }
  return valuation_centimes(sum);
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

  Json summary = DEPOT_TRY(first_row(connection, kProductCountsSql, {}));
  summary["valuationCentimes"] = DEPOT_TRY(stock_valuation(connection));
  summary["monthly"] = DEPOT_TRY(first_row(connection, kMonthlySql, bounds));
  summary["recent"] = DEPOT_TRY(query_json(connection, kRecentSql, {}));
  summary["warehouses"] = DEPOT_TRY(query_json(connection, kWarehousesSql, {}));
  summary["top"] = DEPOT_TRY(query_json(connection, kTopSql, bounds));
  const Json low = DEPOT_TRY(stock_report(connection, {{"alert", "low"}, {"limit", kLowStockRows}}, false));
  summary["lowStock"] = low["rows"];
  return summary;
}

std::span<const HandlerEntry> dashboard_handlers() { return kHandlers; }

}  // namespace depot
