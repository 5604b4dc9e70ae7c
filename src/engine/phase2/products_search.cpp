#include <string>

#include "engine/helpers.hpp"
#include "engine/phase2/list_filters.hpp"
#include "engine/phase2/products.hpp"

namespace depot {

namespace {

// ?1 search, ?2 category, ?3 active ("1"/"0"), ?4 limit, ?5 offset, ?6 unit.
// An empty filter holds for every product. The barcode is matched whole only;
// an empty search ranks nothing ahead of the name order.
const std::string kSearchSql =
    "SELECT p.*,u.name AS unit,COALESCE((SELECT sum(b.quantity) FROM balances b WHERE b.product_id=p.id),0)"
    " AS quantity FROM products p LEFT JOIN units u ON u.id=p.unit_id"
    " WHERE (?1='' OR p.sku=?1 COLLATE NOCASE OR p.barcode=?1 COLLATE NOCASE OR p.name LIKE '%'||?1||'%'"
    " OR p.sku LIKE '%'||?1||'%')"
    " AND (?2='' OR p.category_id=?2) AND (?3='' OR p.active=CAST(?3 AS INTEGER)) AND (?6='' OR p.unit_id=?6)"
    " ORDER BY CASE WHEN ?1<>'' AND p.barcode=?1 COLLATE NOCASE THEN 0"
    " WHEN ?1<>'' AND p.sku=?1 COLLATE NOCASE THEN 1 ELSE 2 END,p.name,p.id LIMIT ?4 OFFSET ?5";

const std::string kLookupSql =
    "SELECT * FROM products WHERE active=1 AND (barcode=?1 COLLATE NOCASE OR sku=?1 COLLATE NOCASE)"
    " ORDER BY CASE WHEN barcode=?1 COLLATE NOCASE THEN 0 ELSE 1 END LIMIT 2";

}  // namespace

EngineResult search_products(AppState& state, const SessionUser& /*user*/, const Json& args) {
  return query_json(state.connection, kSearchSql,
                    {arg_str(args, "search"), arg_str(args, "category_id"), arg_str(args, "active"),
                     page_limit(args), page_offset(args), arg_str(args, "unit_id")});
}

EngineResult lookup_products(AppState& state, const SessionUser& /*user*/, const Json& args) {
  const std::string code = DEPOT_TRY(required_string(args, "search"));
  return query_json(state.connection, kLookupSql, {code});
}

}  // namespace depot
