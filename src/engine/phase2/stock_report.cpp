#include "engine/phase2/stock_report.hpp"

#include <map>
#include <string>
#include <vector>

#include "database/single_row.hpp"
#include "engine/helpers.hpp"
#include "engine/phase2/list_filters.hpp"
#include "engine/phase2/stock_value.hpp"
#include "engine/storage_error.hpp"

namespace depot {

namespace {

// The matching rows: ?1 warehouse, ?2 product, ?3 category, ?4 search,
// ?5 alert; an empty filter holds for every row. The search's % and _ act as
// wildcards, as users of the list expect from a "contains" search.
const std::string kMatchingRows =
    "SELECT * FROM (SELECT p.id AS product_id,p.sku,p.barcode,p.name,p.category_id,c.name AS category,"
    "p.unit_id,u.name AS unit,p.purchase_price,p.minimum_stock,p.reorder_threshold,"
    "w.id AS warehouse_id,w.name AS warehouse,COALESCE(b.quantity,0) AS quantity,"
    "CASE WHEN COALESCE(b.quantity,0)=0 THEN 'out' "
    "WHEN COALESCE(b.quantity,0)<p.minimum_stock THEN 'minimum' "
    "WHEN COALESCE(b.quantity,0)<=p.reorder_threshold THEN 'reorder' ELSE 'ok' END AS alert "
    "FROM products p JOIN units u ON u.id=p.unit_id LEFT JOIN categories c ON c.id=p.category_id "
    "CROSS JOIN warehouses w LEFT JOIN balances b ON b.product_id=p.id AND b.warehouse_id=w.id "
    "WHERE p.active=1 AND w.active=1 AND (?1='' OR w.id=?1) AND (?2='' OR p.id=?2) "
    "AND (?3='' OR p.category_id=?3) "
    "AND (?4='' OR p.name LIKE '%'||?4||'%' OR p.sku LIKE '%'||?4||'%' OR p.barcode=?4 COLLATE NOCASE)) "
    "WHERE ?5='' OR alert=?5 OR (?5='low' AND alert<>'ok')";

const std::string kCountSql = "SELECT count(*) FROM (" + kMatchingRows + ")";
const std::string kPageSql = kMatchingRows +
                             " ORDER BY name COLLATE BINARY,warehouse COLLATE BINARY,product_id,warehouse_id "
                             "LIMIT ?6 OFFSET ?7";
const std::string kSummarySql = "SELECT quantity,purchase_price,unit,alert FROM (" + kMatchingRows + ")";

struct StockSums {
  Wide value = 0;
  Wide quantity = 0;
  std::int64_t low_count = 0;
  std::map<std::string, Wide> per_unit;  // byte order of the unit name
};

Result<StockSums> sum_matching_rows(database::Connection& connection, const std::vector<database::SqlValue>& filters) {
  auto statement = connection.cached(kSummarySql);
  if (!statement) return storage_failure(statement.error());
  auto& query = **statement;
  if (auto bound = query.bind_all(filters); !bound) return storage_failure(bound.error());
  StockSums sums;
  while (true) {
    auto has_row = query.step();
    if (!has_row) return storage_failure(has_row.error());
    if (!*has_row) break;
    const Wide quantity = query.column_int(0);
    DEPOT_TRY_VOID(add_wide(sums.value, quantity * query.column_int(1)));
    DEPOT_TRY_VOID(add_wide(sums.quantity, quantity));
    DEPOT_TRY_VOID(add_wide(sums.per_unit[query.column_text(2)], quantity));
    if (query.column_text(3) != "ok") ++sums.low_count;
  }
  return sums;
}

}  // namespace

EngineResult stock_report(database::Connection& connection, const Json& args, bool for_export) {
  DEPOT_TRY_VOID(validate_list_filters(args));
  std::vector<database::SqlValue> filters;
  for (const char* key : {"warehouse_id", "product_id", "category_id", "search", "alert"}) {
    filters.emplace_back(arg_str(args, key));
  }

  const std::int64_t total = DEPOT_TRY(mapped(database::query_count(connection, kCountSql, filters)));
  std::int64_t limit = kMaxExportRows + 1;
  std::int64_t offset = 0;
  if (for_export) {
    if (total > kMaxExportRows) return fail("EXPORT_LIMIT");
  } else {
    limit = page_limit(args);
    offset = page_offset(args);
  }
  std::vector<database::SqlValue> page_params = filters;
  page_params.emplace_back(limit);
  page_params.emplace_back(offset);
  Json rows = DEPOT_TRY(query_json(connection, kPageSql, page_params));

  const StockSums sums = DEPOT_TRY(sum_matching_rows(connection, filters));
  Json unit_quantities = Json::array();
  for (const auto& [unit, quantity] : sums.per_unit) {
    unit_quantities.push_back({{"unit", unit}, {"quantity", wide_to_decimal(quantity)}});
  }
  return Json{{"rows", std::move(rows)},
              {"total", total},
              {"summary",
               {{"valuationCentimes", DEPOT_TRY(valuation_centimes(sums.value))},
                {"quantity", wide_to_decimal(sums.quantity)},
                {"lowCount", sums.low_count}}},
              {"unitQuantities", std::move(unit_quantities)}};
}

}  // namespace depot
