// Listing pages and the dashboard on generated files of 100,000 and of
// 1,000,000 movements (100,000 products, 10 warehouses), each measured beside
// the plain, hand-written SELECTs of what it shows: the rows of the page with
// their joined columns, and one aggregate pass over the matching rows for the
// totals it reports.
//
// Set DEPOTONE_BENCH_CACHE to a folder to keep the generated files between
// runs; the 1,000,000-movement file takes several minutes to make.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "database/open_database.hpp"
#include "database/single_row.hpp"
#include "database/sqlite.hpp"
#include "engine/helpers.hpp"
#include "engine/phase2/dashboard.hpp"
#include "engine/phase2/movement_ledger.hpp"
#include "engine/phase2/products.hpp"
#include "engine/phase2/stock_report.hpp"
#include "support/database_generator.hpp"
#include "support/side_by_side.hpp"
#include "support/child_process.hpp"

namespace {

using namespace depot;

bench::DatabaseShape shape_of(std::int64_t movements) {
  return {.products = 100000, .warehouses = 10, .movements = movements};
}

// One connection per file, opened as the program opens it.
database::Connection& connection_for(std::int64_t movements) {
  static std::map<std::int64_t, database::Connection> open;
  if (auto found = open.find(movements); found != open.end()) return found->second;
  auto connection = database::open_main_database(bench::shared_generated_database(shape_of(movements)));
  if (!connection) throw std::runtime_error("open: " + connection.error());
  return open.emplace(movements, std::move(*connection)).first->second;
}

// Steps through every row of each statement, reading every column, as a
// caller of the plain SELECTs would.
void run_plain(database::Connection& connection, const std::vector<std::string>& statements,
               const std::vector<database::SqlValue>& params) {
  for (const auto& sql : statements) {
    auto statement = connection.prepare(sql);
    if (!statement) throw std::runtime_error("prepare: " + statement.error().message + " in " + sql);
    const int wanted = statement->parameter_count();
    for (int i = 0; i < wanted && i < static_cast<int>(params.size()); ++i) {
      (void)statement->bind(i + 1, params[static_cast<std::size_t>(i)]);
    }
    while (true) {
      auto row = statement->step();
      if (!row) throw std::runtime_error("step: " + row.error().message);
      if (!*row) break;
      for (int c = 0; c < statement->column_count(); ++c) benchmark::DoNotOptimize(statement->column_text(c));
    }
  }
}

struct Listing {
  std::function<EngineResult(database::Connection&)> engine;
  std::vector<std::string> plain;
  std::vector<database::SqlValue> params;
};

// The engine and the plain SELECTs in turn, after one warming run of each.
void measure(benchmark::State& state, const Listing& listing) {
  database::Connection& connection = connection_for(state.range(0));
  auto engine = [&] {
    auto result = listing.engine(connection);
    if (!result) state.SkipWithError(("engine: " + result.error()).c_str());
    benchmark::DoNotOptimize(result);
    return result.has_value();
  };
  auto plain = [&] {
    run_plain(connection, listing.plain, listing.params);
    return true;
  };
  if (!engine() || !plain()) return;
  bench::run_side_by_side(state, engine, plain);
}

// The columns a ledger row shows, and the totals of the matching movements
// by unit (the reply's total, entry and exit sums and per-unit sums).
const std::string kLedgerPage =
    "SELECT m.id,m.document_id,m.product_id,m.warehouse_id,m.kind,m.quantity,m.before_quantity,m.after_quantity,"
    "m.unit_cost,m.created_at,p.sku,p.barcode,p.category_id,p.name,p.unit_id,un.name,w.name,d.reference,"
    "d.reason,d.date,d.kind,d.notes,u.name,d.operator_id FROM movements m JOIN products p ON p.id=m.product_id "
    "JOIN units un ON un.id=p.unit_id JOIN warehouses w ON w.id=m.warehouse_id "
    "JOIN documents d ON d.id=m.document_id JOIN users u ON u.id=d.operator_id ";
const std::string kLedgerTotals =
    "SELECT un.name,count(*),sum(CASE WHEN m.quantity>0 THEN m.quantity END),"
    "sum(CASE WHEN m.quantity<0 THEN -m.quantity END) FROM movements m JOIN products p ON p.id=m.product_id "
    "JOIN units un ON un.id=p.unit_id ";

// The stock rows of active products in active warehouses, and their totals
// (count, quantity, value, rows in alert) by unit.
const std::string kStockColumns =
    "SELECT p.id AS product_id,p.sku,p.barcode,p.name,p.category_id,c.name AS category,p.unit_id,u.name AS unit,"
    "p.purchase_price,p.minimum_stock,p.reorder_threshold,w.id AS warehouse_id,w.name AS warehouse,"
    "COALESCE(b.quantity,0) AS quantity,CASE WHEN COALESCE(b.quantity,0)=0 THEN 'out' "
    "WHEN COALESCE(b.quantity,0)<p.minimum_stock THEN 'minimum' "
    "WHEN COALESCE(b.quantity,0)<=p.reorder_threshold THEN 'reorder' ELSE 'ok' END AS alert ";
const std::string kStockRows = kStockColumns +
                               "FROM products p JOIN units u ON u.id=p.unit_id LEFT JOIN categories c ON "
                               "c.id=p.category_id CROSS JOIN warehouses w LEFT JOIN balances b ON "
                               "b.product_id=p.id AND b.warehouse_id=w.id WHERE p.active=1 AND w.active=1";
const std::string kStockOrder = " ORDER BY name,warehouse,product_id,warehouse_id";
std::string stock_totals(const std::string& where) {
  return "SELECT unit,count(*),sum(quantity),sum(quantity*purchase_price),sum(alert<>'ok') FROM (" + kStockRows +
         ")" + where + " GROUP BY unit";
}

// A month of the generated ledger (documents run from 2024-01-01 over 900 days).
constexpr std::int64_t kJune2025Noon = 1749988800;  // 2025-06-15 12:00 UTC

void BM_Dashboard(benchmark::State& state) {
  measure(state, {[](auto& connection) { return dashboard_summary(connection, kJune2025Noon); },
                  {"SELECT b.quantity,p.purchase_price FROM balances b JOIN products p ON p.id=b.product_id "
                   "JOIN warehouses w ON w.id=b.warehouse_id WHERE p.active=1 AND w.active=1",
                   "SELECT count(*),sum(quantity=0),sum(quantity<minimum_stock OR quantity<=reorder_threshold) "
                   "FROM (SELECT p.minimum_stock,p.reorder_threshold,COALESCE(sum(b.quantity),0) AS quantity "
                   "FROM products p LEFT JOIN balances b ON b.product_id=p.id WHERE p.active=1 GROUP BY p.id)",
                   "SELECT d.id,d.kind,m.kind,m.quantity FROM documents d JOIN movements m ON m.document_id=d.id "
                   "WHERE d.date BETWEEN ?1 AND ?2",
                   "SELECT m.*,p.name,w.name,d.reference,d.date FROM movements m JOIN products p ON "
                   "p.id=m.product_id JOIN warehouses w ON w.id=m.warehouse_id JOIN documents d ON "
                   "d.id=m.document_id ORDER BY m.rowid DESC LIMIT 10",
                   "SELECT warehouse_id,sum(quantity>0),sum(quantity) FROM balances GROUP BY warehouse_id",
                   "SELECT w.id,w.name FROM warehouses w WHERE w.active=1",
                   "SELECT p.name,sum(-m.quantity) AS quantity FROM documents d JOIN movements m ON "
                   "m.document_id=d.id JOIN products p ON p.id=m.product_id WHERE d.date BETWEEN ?1 AND ?2 "
                   "AND m.kind='exit' GROUP BY p.id ORDER BY quantity DESC LIMIT 5",
                   "SELECT * FROM (" + kStockRows + ") WHERE alert<>'ok'" + kStockOrder + " LIMIT 20"},
                  {std::string("2025-06-01"), std::string("2025-06-31")}});
}

void BM_LedgerFirstPage(benchmark::State& state) {
  measure(state, {[](auto& connection) { return movement_ledger(connection, Json::object(), false); },
                  {kLedgerPage + "ORDER BY m.rowid DESC LIMIT 50", kLedgerTotals + "GROUP BY un.name"},
                  {}});
}

void BM_LedgerOneProduct(benchmark::State& state) {
  std::int64_t number = 4242;
  while (bench::generated_product_archived(number)) ++number;  // an archived product has no movements
  const std::string product = bench::generated_product_id(number);
  measure(state, {[product](auto& connection) {
                    return movement_ledger(connection, Json{{"product_id", product}}, false);
                  },
                  {kLedgerPage + "WHERE m.product_id=?1 ORDER BY m.rowid DESC LIMIT 50",
                   kLedgerTotals + "WHERE m.product_id=?1 GROUP BY un.name"},
                  {product}});
}

void BM_LedgerOneMonth(benchmark::State& state) {
  measure(state, {[](auto& connection) {
                    return movement_ledger(connection, Json{{"from", "2025-03-01"}, {"to", "2025-03-31"}}, false);
                  },
                  {kLedgerPage + "WHERE d.date BETWEEN ?1 AND ?2 ORDER BY m.rowid DESC LIMIT 50",
                   kLedgerTotals + "JOIN documents d ON d.id=m.document_id WHERE d.date BETWEEN ?1 AND ?2 "
                                   "GROUP BY un.name"},
                  {std::string("2025-03-01"), std::string("2025-03-31")}});
}

// Part of a product name: "Product-000424" is part of ten names (Product-0004240
// to Product-0004249), whose movements the ledger lists; "Product004242" is
// part of none, and the ledger lists nothing. The plain statement finds the
// products and documents first and their movements through the movements'
// indexes, as one would write it by hand. Before measuring, both searches
// are checked to find what they should: that many products by name, and the
// ledger's total the number of their movements.
void ledger_text_search(benchmark::State& state, const std::string& search, std::int64_t products) {
  auto& connection = connection_for(state.range(0));
  auto named = connection.prepare(
      "SELECT count(DISTINCT p.id),count(m.id) FROM products p LEFT JOIN movements m ON m.product_id=p.id "
      "WHERE p.name LIKE '%'||?1||'%'");
  std::int64_t found_products = -1, their_movements = -1;
  if (named && named->bind(1, search) && named->step().value_or(false)) {
    found_products = named->column_int(0);
    their_movements = named->column_int(1);
  }
  auto engine_result = movement_ledger(connection, Json{{"search", search}}, false);
  const std::int64_t movements = engine_result ? (*engine_result)["total"].get<std::int64_t>() : -1;
  if (found_products != products || movements != their_movements || (products > 0) != (movements > 0)) {
    state.SkipWithError(("the search \"" + search + "\" does not find what it should").c_str());
    return;
  }
  const std::string where =
      "WHERE m.product_id IN (SELECT id FROM products WHERE name LIKE '%'||?1||'%' OR sku LIKE '%'||?1||'%' "
      "OR barcode=?1 COLLATE NOCASE) OR m.document_id IN (SELECT id FROM documents WHERE reference LIKE "
      "'%'||?1||'%') ";
  measure(state, {[search](auto& connection) {
                    return movement_ledger(connection, Json{{"search", search}}, false);
                  },
                  {kLedgerPage + where + "ORDER BY m.rowid DESC LIMIT 50",
                   kLedgerTotals + where + "GROUP BY un.name"},
                  {search}});
  state.counters["movements_found"] = static_cast<double>(movements);
}

void BM_LedgerTextSearch(benchmark::State& state) { ledger_text_search(state, "Product-000424", 10); }
void BM_LedgerTextSearchNothing(benchmark::State& state) { ledger_text_search(state, "Product004242", 0); }

// The last page of the unfiltered stock report: the active products, each
// in every active warehouse (about 980,000 rows). The plain program reads
// each table once in its own order and joins them by id in memory: the
// active products (every one makes one row per active warehouse, and no two
// share a name, so the products in name order place the page: their names
// are sorted in memory only as far as the page), the page's products with
// their warehouses and balances, and for the totals the balance rows of
// active pairs (a pair without one is "out" at quantity 0). Before measuring,
// the engine's page is checked to hold 50 rows equal to the plain program's,
// and its total and summary to equal the plain totals'.
template <class OnRow>
void each_row(database::Connection& connection, const std::string& sql, const std::vector<database::SqlValue>& params,
              OnRow on_row) {
  auto statement = connection.prepare(sql);
  if (!statement || !statement->bind_all(params)) throw std::runtime_error("prepare: " + sql);
  while (statement->step().value_or(false)) on_row(*statement);
}

const std::string kStockRowsOfProduct =
    kStockColumns +
    "FROM products p JOIN units u ON u.id=p.unit_id LEFT JOIN categories c ON c.id=p.category_id CROSS JOIN "
    "warehouses w LEFT JOIN balances b ON b.product_id=p.id AND b.warehouse_id=w.id WHERE p.id=?1 AND "
    "w.active=1 ORDER BY w.name,w.id";

// The late page's rows, total and summary, as the engine answers them.
Json plain_stock_late_page(database::Connection& connection, std::int64_t offset) {
  struct Product {
    std::string id, name;
    std::size_t unit;
    std::int64_t price, minimum, reorder;
  };
  std::unordered_map<std::string, std::size_t> units;
  std::vector<std::int64_t> products_per_unit;
  each_row(connection, "SELECT id FROM units", {}, [&](database::Statement& row) {
    units.emplace(row.column_text(0), products_per_unit.size());
    products_per_unit.push_back(0);
  });
  std::unordered_set<std::string> warehouses;
  each_row(connection, "SELECT id FROM warehouses WHERE active=1", {},
           [&](database::Statement& row) { warehouses.insert(row.column_text(0)); });
  const auto warehouse_count = static_cast<std::int64_t>(warehouses.size());
  std::vector<Product> products;
  std::unordered_map<std::string_view, std::size_t> by_id;
  each_row(connection,
           "SELECT id,name,unit_id,purchase_price,minimum_stock,reorder_threshold FROM products WHERE active=1", {},
           [&](database::Statement& row) {
             const std::size_t unit = units.at(row.column_text(2));
             ++products_per_unit[unit];
             products.push_back(
                 {row.column_text(0), row.column_text(1), unit, row.column_int(3), row.column_int(4), row.column_int(5)});
           });
  by_id.reserve(products.size());
  for (std::size_t at = 0; at < products.size(); ++at) by_id.emplace(products[at].id, at);

  // The products whose rows make the page, in name order.
  std::vector<std::size_t> order(products.size());
  for (std::size_t at = 0; at < order.size(); ++at) order[at] = at;
  const auto first = static_cast<std::size_t>(offset / warehouse_count);
  const auto end = std::min(order.size(), static_cast<std::size_t>((offset + 49) / warehouse_count + 1));
  auto by_name = [&](std::size_t a, std::size_t b) { return products[a].name < products[b].name; };
  std::nth_element(order.begin(), order.begin() + static_cast<std::ptrdiff_t>(first), order.end(), by_name);
  std::sort(order.begin() + static_cast<std::ptrdiff_t>(first), order.end(), by_name);
  Json rows = Json::array();
  for (std::size_t at = first; at < end; ++at) {
    auto product_rows = query_json(connection, kStockRowsOfProduct, {products[order[at]].id});
    if (!product_rows) throw std::runtime_error("page rows");
    for (auto& row : *product_rows) rows.push_back(std::move(row));
  }
  const auto skip = static_cast<std::ptrdiff_t>(offset - static_cast<std::int64_t>(first) * warehouse_count);
  rows.erase(rows.begin(), rows.begin() + std::min<std::ptrdiff_t>(skip, static_cast<std::ptrdiff_t>(rows.size())));
  if (rows.size() > 50) rows.erase(rows.begin() + 50, rows.end());

  std::int64_t quantity = 0, value = 0, ok = 0;
  std::string warehouse_id;
  each_row(connection, "SELECT product_id,warehouse_id,quantity FROM balances", {}, [&](database::Statement& row) {
    const auto product = by_id.find(row.column_text_view(0));
    warehouse_id.assign(row.column_text_view(1));
    if (product == by_id.end() || !warehouses.contains(warehouse_id)) return;
    const Product& p = products[product->second];
    const std::int64_t q = row.column_int(2);
    quantity += q;
    value += q * p.price;
    ok += q != 0 && q >= p.minimum && q > p.reorder;
  });
  const std::int64_t total = static_cast<std::int64_t>(products.size()) * warehouse_count;
  return {{"rows", std::move(rows)},
          {"total", total},
          {"summary",
           {{"valuationCentimes", std::to_string((value + 500) / 1000)},
            {"quantity", std::to_string(quantity)},
            {"lowCount", total - ok}}}};
}

void BM_StockReportLatePage(benchmark::State& state) {
  auto& connection = connection_for(state.range(0));
  auto counted = database::query_count(connection, "SELECT (SELECT count(*) FROM products WHERE active=1)*"
                                                   "(SELECT count(*) FROM warehouses WHERE active=1)", {});
  const std::int64_t offset = counted ? *counted - 50 : 0;
  auto page = stock_report(connection, Json{{"offset", offset}}, false);
  const Json plain_page = plain_stock_late_page(connection, offset);
  if (!page || (*page)["rows"].size() != 50 || plain_page["rows"] != (*page)["rows"] ||
      (*page)["total"] != plain_page["total"] || (*page)["summary"] != plain_page["summary"]) {
    state.SkipWithError("the stock report's last page does not hold the plain program's rows and totals");
    return;
  }
  auto engine = [&] {
    auto result = stock_report(connection, Json{{"offset", offset}}, false);
    if (!result) state.SkipWithError(("engine: " + result.error()).c_str());
    benchmark::DoNotOptimize(result);
    return result.has_value();
  };
  auto plain = [&] {
    benchmark::DoNotOptimize(plain_stock_late_page(connection, offset));
    return true;
  };
  if (!engine() || !plain()) return;
  bench::run_side_by_side(state, engine, plain, state.range(0) <= 100000 ? 1.3 : 1.5);
}

void BM_StockReportAlertsLow(benchmark::State& state) {
  measure(state, {[](auto& connection) { return stock_report(connection, Json{{"alert", "low"}}, false); },
                  {"SELECT * FROM (" + kStockRows + ") WHERE alert<>'ok'" + kStockOrder + " LIMIT 50",
                   stock_totals(" WHERE alert<>'ok'")},
                  {}});
}

// The last page of the catalogue, archived products included. The plain
// statement sorts only what decides the order and reads the columns the page
// shows, the product's stock among them, for its rows alone.
void BM_ProductSearchLatePage(benchmark::State& state) {
  const std::int64_t offset = 100000 - 50;
  measure(state, {[offset](auto& connection) {
                    return product_search(connection, Json{{"offset", offset}});
                  },
                  {"SELECT p.*,u.name,COALESCE((SELECT sum(b.quantity) FROM balances b WHERE b.product_id=p.id),0) "
                   "FROM (SELECT id,name FROM products ORDER BY name,id LIMIT 50 OFFSET ?1) page CROSS JOIN "
                   "products p ON p.id=page.id JOIN units u ON u.id=p.unit_id ORDER BY page.name,page.id"},
                  {offset}});
}

// Part of a product name, in other letter case: ten of the 100,000 products,
// beside plain LIKE, which ignores the case of ASCII letters only.
void BM_ProductSearchText(benchmark::State& state) {
  const std::string search = "PRODUCT-000424";
  auto found = product_search(connection_for(state.range(0)), Json{{"search", search}});
  if (!found || found->size() != 10) {
    state.SkipWithError("the product search does not find the ten products");
    return;
  }
  measure(state, {[search](auto& connection) { return product_search(connection, Json{{"search", search}}); },
                  {"SELECT p.*,u.name FROM products p JOIN units u ON u.id=p.unit_id WHERE p.sku=?1 COLLATE NOCASE "
                   "OR p.barcode=?1 COLLATE NOCASE OR p.name LIKE '%'||?1||'%' OR p.sku LIKE '%'||?1||'%' "
                   "ORDER BY p.name,p.id LIMIT 50"},
                  {search}});
}

BENCHMARK(BM_Dashboard)->Apply(bench::at_both_database_sizes);
BENCHMARK(BM_LedgerFirstPage)->Apply(bench::at_both_database_sizes);
BENCHMARK(BM_LedgerOneProduct)->Apply(bench::at_both_database_sizes);
BENCHMARK(BM_LedgerOneMonth)->Apply(bench::at_both_database_sizes);
BENCHMARK(BM_LedgerTextSearch)->Apply(bench::at_both_database_sizes);
BENCHMARK(BM_LedgerTextSearchNothing)->Apply(bench::at_both_database_sizes);
BENCHMARK(BM_StockReportLatePage)->Apply(bench::at_both_database_sizes);
BENCHMARK(BM_StockReportAlertsLow)->Apply(bench::at_both_database_sizes);
BENCHMARK(BM_ProductSearchLatePage)->Apply(bench::at_both_database_sizes);
BENCHMARK(BM_ProductSearchText)->Apply(bench::at_both_database_sizes);

}  // namespace

int main(int argc, char** argv) { return depot::bench::benchmark_main(argc, argv, {}); }
