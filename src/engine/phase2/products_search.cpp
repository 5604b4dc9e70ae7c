/*
 * Searches and looks up products. search_page builds an inner query that ranks and filters product
 * rowids and cuts one page, then joins only those rowids back to products for their unit name and
 * summed balance. The bound values are collected in the same order as the placeholders appear in
 * the final SQL text. lookup_products runs one fixed statement against active products, matching
 * barcode or SKU exactly without regard to ASCII case.
 */
#include <string>
#include <vector>

#include "engine/helpers.hpp"
#include "engine/phase2/list_filters.hpp"
#include "engine/phase2/products.hpp"
#include "engine/phase2/sql_conditions.hpp"

namespace depot {

namespace {

// The page is chosen on the products' row ids alone (exact barcode matches
// first, then exact SKU matches, then by name and id), then only its rows get
// their unit and their stock. The barcode is matched whole only.
Result<Json> search_page(database::Connection& connection, const Json& args) {
  const std::string search = DEPOT_TRY(arg_str(args, "search"));
  std::vector<database::SqlValue> values;
  // Without a search every row ranks 2, so the order is by name, then id.
  std::string rank = "2";
  SqlConditions where;
  if (!search.empty()) {
    rank = "CASE WHEN p.barcode=? COLLATE NOCASE THEN 0 WHEN p.sku=? COLLATE NOCASE THEN 1 ELSE 2 END";
    // The rank's two placeholders come before the WHERE clause in the SQL text, so their values
    // are bound first, then the filter values, then LIMIT and OFFSET.
    values = {search, search};
    const std::string needle = contains_needle(search);
    where.add(
        "(p.sku=? COLLATE NOCASE OR p.barcode=? COLLATE NOCASE OR folded_contains(p.name,?)"
        " OR folded_contains(p.sku,?))",
        {search, search, needle, needle});
  }
  if (auto category = DEPOT_TRY(arg_str(args, "category_id")); !category.empty()) {
    where.add("p.category_id=?", {category});
  }
  if (auto active = DEPOT_TRY(arg_str(args, "active")); !active.empty()) {
    where.add("p.active=CAST(? AS INTEGER)", {active});
  }
  if (auto unit = DEPOT_TRY(arg_str(args, "unit_id")); !unit.empty()) where.add("p.unit_id=?", {unit});
  values.insert(values.end(), where.values().begin(), where.values().end());
  values.emplace_back(page_limit(args));
  values.emplace_back(page_offset(args));
  // A product with no balance row gets quantity 0 through COALESCE.
  const std::string sql =
      "SELECT p.*,u.name AS unit,COALESCE((SELECT sum(b.quantity) FROM balances b WHERE b.product_id=p.id),0)"
      " AS quantity FROM (SELECT p.rowid AS product," +
      rank + " AS rank FROM products p" + where.where() +
      " ORDER BY rank,p.name,p.id LIMIT ? OFFSET ?) page CROSS JOIN products p ON p.rowid=page.product"
      " LEFT JOIN units u ON u.id=p.unit_id ORDER BY page.rank,p.name,p.id";
  return query_json(connection, sql, values);
}

// One bound value fills every ?1; the CASE puts a barcode match before a SKU-only match, and two
// rows of the same kind have no set order.
const std::string kLookupSql =
    "SELECT * FROM products WHERE active=1 AND (barcode=?1 COLLATE NOCASE OR sku=?1 COLLATE NOCASE)"
    " ORDER BY CASE WHEN barcode=?1 COLLATE NOCASE THEN 0 ELSE 1 END LIMIT 2";

}  // namespace

EngineResult search_products(AppState& state, const SessionUser& /*user*/, const Json& args) {
  return product_search(state.connection, args);
}

EngineResult product_search(database::Connection& connection, const Json& args) {
  return search_page(connection, args);
}

EngineResult lookup_products(AppState& state, const SessionUser& /*user*/, const Json& args) {
  const std::string code = DEPOT_TRY(required_string(args, "search"));
  return query_json(state.connection, kLookupSql, {code});
}

}  // namespace depot
