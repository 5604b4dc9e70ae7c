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
#include "engine/phase2/stock_totals.hpp"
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

const std::string kAlertIsLow = "(" + std::string(kAlert) + ")<>'ok'";
const std::string kAlertIs = "(" + std::string(kAlert) + ")=?";

// The filters that were given, as conditions: all of them on the pairs (p,
// w, b), and apart for the totals, which are read from the products and
// their balance rows.
struct PairFilters {
  SqlConditions pairs;
  SqlConditions products;    // on p alone
  bool one_product = false;  // they name the product's id
  std::string warehouse_id;  // empty: every active warehouse
  std::string alert;         // empty: every level
};

// An alert other than the five known words matches no row, as no row
// carries it.
Result<PairFilters> select_pairs(const Json& args) {
  PairFilters filters;
  auto on_products = [&](std::string_view condition, std::vector<database::SqlValue> values) {
    filters.pairs.add(condition, values);
    filters.products.add(condition, std::move(values));
  };
  filters.warehouse_id = DEPOT_TRY(arg_str(args, "warehouse_id"));
  if (!filters.warehouse_id.empty()) filters.pairs.add("w.id=?", {filters.warehouse_id});
  if (auto product = DEPOT_TRY(arg_str(args, "product_id")); !product.empty()) {
    on_products("p.id=?", {product});
    filters.one_product = true;
  }
  if (auto category = DEPOT_TRY(arg_str(args, "category_id")); !category.empty()) {
    on_products("p.category_id=?", {category});
  }
  if (auto search = DEPOT_TRY(arg_str(args, "search")); !search.empty()) {
    const std::string needle = contains_needle(search);
    on_products("(folded_contains(p.name,?) OR folded_contains(p.sku,?) OR p.barcode=? COLLATE NOCASE)",
                {needle, needle, search});
  }
  filters.alert = DEPOT_TRY(arg_str(args, "alert"));
  if (filters.alert == "low") {
    filters.pairs.add(kAlertIsLow);
  } else if (!filters.alert.empty()) {
    filters.pairs.add(kAlertIs, {filters.alert});
  }
  return filters;
}

// Rows are ordered by product name, then warehouse name, then the ids, so the
// rows of products that share a name interleave; all of a name's rows follow
// those of every smaller name. The page is therefore read from the names
// that hold it, starting at the first row of its first name.
struct NameSpan {
  std::string first, last;
  std::int64_t rows_before = 0;  // matching rows of the names before `first`
};

struct NameHoldingRow {
  std::string name;
  std::int64_t rows_before = 0;  // rows of the smaller names
};

// The name whose rows hold the row at `row` (counted from 0 in name order,
// below the products' total), found by splitting the products around one of
// their names again and again, keeping the part that holds the row: the
// names are never sorted as a whole. Reorders `products`.
NameHoldingRow name_holding_row(std::vector<NamedRows>& products, std::int64_t row) {
  auto begin = products.begin(), end = products.end();
  std::int64_t before = 0;
  auto rows_of = [](auto from, auto to) {
    std::int64_t rows = 0;
    for (; from != to; ++from) rows += from->rows;
    return rows;
  };
  while (begin != end) {
    const std::string pivot = begin[(end - begin) / 2].name;
    const auto smaller_end = std::partition(begin, end, [&](const NamedRows& p) { return p.name < pivot; });
    const auto equal_end = std::partition(smaller_end, end, [&](const NamedRows& p) { return p.name == pivot; });
    const std::int64_t smaller = rows_of(begin, smaller_end), equal = rows_of(smaller_end, equal_end);
    if (row < before + smaller) {
      end = smaller_end;
    } else if (row < before + smaller + equal) {
      return {pivot, before + smaller};
    } else {
      before += smaller + equal;
      begin = equal_end;
    }
  }
  return {};  // a row past the total: no name holds it
}

NameSpan names_of_page(std::vector<NamedRows>& products, std::int64_t total, const PageWindow& window) {
  NameHoldingRow first = name_holding_row(products, window.offset);
  NameHoldingRow last = name_holding_row(products, std::min(total, window.offset + window.limit) - 1);
  return {std::move(first.name), std::move(last.name), first.rows_before};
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
  const PairFilters filters = DEPOT_TRY(select_pairs(args));
  const SqlConditions& where = filters.pairs;
  if (export_rows != nullptr) {
    const std::int64_t total = DEPOT_TRY(export_pairs(connection, where, *export_rows));
    return Json{{"rows", Json::array()}, {"total", total}};
  }
  StockTotals totals = DEPOT_TRY(
      stock_totals(connection, filters.products, filters.one_product, filters.warehouse_id, filters.alert));
  const std::int64_t total = totals.rows;

  const PageWindow window = DEPOT_TRY(page_window(args, for_export, total));
  Json rows = Json::array();
  if (window.offset < total) {
    rows = DEPOT_TRY(read_page(connection, where, names_of_page(totals.products, total, window), window, export_rows));
  }
  if (totals.overflow) return fail("STOCK_LIMIT");

  Json unit_quantities = Json::array();
  for (const auto& [unit, quantity] : totals.unit_quantities) {
    unit_quantities.push_back({{"unit", unit}, {"quantity", wide_to_decimal(quantity)}});
  }
  // Computed before the object: leaving from inside a braced initializer
  // would skip destroying the elements already built.
  const std::string valuation = DEPOT_TRY(valuation_centimes(totals.value));
  return Json{{"rows", std::move(rows)},
              {"total", total},
              {"summary",
               {{"valuationCentimes", valuation},
                {"quantity", wide_to_decimal(totals.quantity)},
                {"lowCount", totals.low}}},
              {"unitQuantities", std::move(unit_quantities)}};
}

}  // namespace depot
