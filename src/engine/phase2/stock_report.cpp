#include "engine/phase2/stock_report.hpp"

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "database/single_row.hpp"
#include "engine/helpers.hpp"
#include "engine/phase2/filtered_report_page.hpp"
#include "engine/phase2/list_filters.hpp"
#include "engine/phase2/row_stream.hpp"
#include "engine/phase2/sql_conditions.hpp"
#include "engine/phase2/stock_value.hpp"
#include "engine/storage_error.hpp"

namespace depot {

namespace {

// The stock rows are the pairs of active products p and active warehouses w,
// with the balance b of the pair when there is one.
const std::string kPairs =
    " FROM products p JOIN units u ON u.id=p.unit_id LEFT JOIN categories c ON c.id=p.category_id"
    " CROSS JOIN warehouses w LEFT JOIN balances b ON b.product_id=p.id AND b.warehouse_id=w.id"
    " WHERE p.active=1 AND w.active=1";

constexpr const char* kAlert =
    "CASE WHEN COALESCE(b.quantity,0)=0 THEN 'out' WHEN COALESCE(b.quantity,0)<p.minimum_stock THEN 'minimum'"
    " WHEN COALESCE(b.quantity,0)<=p.reorder_threshold THEN 'reorder' ELSE 'ok' END";

const std::string kRowColumns =
    "SELECT p.id AS product_id,p.sku,p.barcode,p.name,p.category_id,c.name AS category,p.unit_id,u.name AS unit,"
    "p.purchase_price,p.minimum_stock,p.reorder_threshold,w.id AS warehouse_id,w.name AS warehouse,"
    "COALESCE(b.quantity,0) AS quantity," +
    std::string(kAlert) + " AS alert";

// The conditions of the filters that were given. An alert other than the
// five known words matches no row, as no row carries it.
Result<SqlConditions> select_pairs(const Json& args) {
  SqlConditions where;
  if (auto warehouse = DEPOT_TRY(arg_str(args, "warehouse_id")); !warehouse.empty()) where.add("w.id=?", {warehouse});
  if (auto product = DEPOT_TRY(arg_str(args, "product_id")); !product.empty()) where.add("p.id=?", {product});
  if (auto category = DEPOT_TRY(arg_str(args, "category_id")); !category.empty()) {
    where.add("p.category_id=?", {category});
  }
  if (auto search = DEPOT_TRY(arg_str(args, "search")); !search.empty()) {
    const std::string needle = contains_needle(search);
    where.add("(folded_contains(p.name,?) OR folded_contains(p.sku,?) OR p.barcode=? COLLATE NOCASE)",
              {needle, needle, search});
  }
  const std::string alert = DEPOT_TRY(arg_str(args, "alert"));
  if (alert == "low") {
    where.add("(" + std::string(kAlert) + ")<>'ok'");
  } else if (!alert.empty()) {
    where.add("(" + std::string(kAlert) + ")=?", {alert});
  }
  return where;
}

// What one product contributes to the report: its matching rows, their
// quantity and how many of them are in alert.
struct ProductTotals {
  std::string name;
  std::string unit;
  std::int64_t price = 0;
  std::int64_t rows = 0;
  std::int64_t quantity = 0;
  std::int64_t low = 0;
};

// One pass over the matching rows, product by product (in the order of the
// products' id index, so no sort is needed). Every value is read by its
// class: a name that is not text could not be placed on a page by its name
// range, and a price or quantity that is not an integer would be summed as
// another number, so either fails the report.
Result<std::vector<ProductTotals>> product_totals(database::Connection& connection, const SqlConditions& where) {
  const std::string sql =
      "SELECT p.name,u.name,p.purchase_price,count(*),sum(COALESCE(b.quantity,0)),sum((" + std::string(kAlert) +
      ")<>'ok')" + kPairs + where.and_all() + " GROUP BY p.id";
  std::vector<ProductTotals> products;
  DEPOT_TRY_VOID(for_each_row(connection, sql, where.values(), [&](database::Statement& row) -> Result<void> {
    auto [name, unit, price, rows, quantity, low] = DEPOT_TRY(mapped(
        database::read_columns<std::string, std::string, std::int64_t, std::int64_t, std::int64_t, std::int64_t>(
            row)));
    products.push_back({std::move(name), std::move(unit), price, rows, quantity, low});
    return {};
  }));
  return products;
}

struct StockSums {
  Wide value = 0;
  Wide quantity = 0;
  std::int64_t low_count = 0;
  std::map<std::string, Wide> per_unit;  // byte order of the unit name
};

Result<StockSums> sum_products(const std::vector<ProductTotals>& products) {
  StockSums sums;
  for (const auto& product : products) {
    sums.low_count += product.low;
    DEPOT_TRY_VOID(add_wide(sums.value, static_cast<Wide>(product.quantity) * product.price));
    DEPOT_TRY_VOID(add_wide(sums.quantity, product.quantity));
    DEPOT_TRY_VOID(add_wide(sums.per_unit[product.unit], product.quantity));
  }
  return sums;
}

// Rows are ordered by product name, then warehouse name, then the ids, so the
// rows of products that share a name interleave; all of a name's rows follow
// those of every smaller name. The page is therefore read from the names
// that hold it, starting at the first row of its first name.
struct NameSpan {
  std::string first, last;
  std::int64_t rows_before = 0;  // matching rows of the names before `first`
};

NameSpan names_of_page(std::vector<ProductTotals>& products, const PageWindow& window) {
  std::ranges::sort(products, {}, &ProductTotals::name);
  NameSpan span;
  std::int64_t seen = 0;
  bool started = false;
  for (std::size_t i = 0; i < products.size();) {
    std::size_t end = i;
    std::int64_t rows = 0;
    while (end < products.size() && products[end].name == products[i].name) rows += products[end++].rows;
    if (!started && seen + rows > window.offset) {
      started = true;
      span.first = products[i].name;
      span.rows_before = seen;
    }
    if (started) span.last = products[i].name;
    seen += rows;
    if (started && seen >= window.offset + window.limit) break;
    i = end;
  }
  return span;
}

Result<Json> read_page(database::Connection& connection, const SqlConditions& where, const NameSpan& span,
                       const PageWindow& window, RowSink* export_rows) {
  const std::string sql = kRowColumns + kPairs + where.and_all() +
                          " AND p.name>=? AND p.name<=? ORDER BY p.name COLLATE BINARY,w.name COLLATE BINARY,"
                          "p.id,w.id LIMIT ? OFFSET ?";
  return query_json_or_export(connection, sql,
                              with_values(where.values(), {span.first, span.last, window.limit,
                                                           window.offset - span.rows_before}),
                              export_rows);
}

// An export that hands its rows on reads them in the one pass that counts
// them, and answers only their count. Up to 100000 rows the summary's sums
// cannot overflow, so leaving them out changes no answer. The statement has
// no LIMIT: with one, SQLite sorts the same rows more slowly.
Result<std::int64_t> export_pairs(database::Connection& connection, const SqlConditions& where, RowSink& rows) {
  const std::string sql = kRowColumns + kPairs + where.and_all() +
                          " ORDER BY p.name COLLATE BINARY,w.name COLLATE BINARY,p.id,w.id";
  CountedExportRows counted(rows);
  DEPOT_TRY_VOID(query_rows(connection, sql, where.values(), counted));
  return counted.total();
}

}  // namespace

EngineResult stock_report(database::Connection& connection, const Json& args, bool for_export,
                          RowSink* export_rows) {
  DEPOT_TRY_VOID(validate_list_filters(args));
  const SqlConditions where = DEPOT_TRY(select_pairs(args));
  if (export_rows != nullptr) {
    const std::int64_t total = DEPOT_TRY(export_pairs(connection, where, *export_rows));
    return Json{{"rows", Json::array()}, {"total", total}};
  }
  std::vector<ProductTotals> products = DEPOT_TRY(product_totals(connection, where));
  std::int64_t total = 0;
  for (const auto& product : products) total += product.rows;

  const PageWindow window = DEPOT_TRY(page_window(args, for_export, total));
  Json rows = Json::array();
  if (window.offset < total) {
    rows = DEPOT_TRY(read_page(connection, where, names_of_page(products, window), window, export_rows));
  }

  const StockSums sums = DEPOT_TRY(sum_products(products));
  Json unit_quantities = Json::array();
  for (const auto& [unit, quantity] : sums.per_unit) {
    unit_quantities.push_back({{"unit", unit}, {"quantity", wide_to_decimal(quantity)}});
  }
  // Computed before the object: leaving from inside a braced initializer
  // would skip destroying the elements already built.
  const std::string valuation = DEPOT_TRY(valuation_centimes(sums.value));
  return Json{{"rows", std::move(rows)},
              {"total", total},
              {"summary",
               {{"valuationCentimes", valuation},
                {"quantity", wide_to_decimal(sums.quantity)},
                {"lowCount", sums.low_count}}},
              {"unitQuantities", std::move(unit_quantities)}};
}

}  // namespace depot
