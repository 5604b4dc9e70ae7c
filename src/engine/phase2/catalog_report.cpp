#include "engine/phase2/catalog_report.hpp"

#include <unordered_set>

#include "database/single_row.hpp"
#include "engine/helpers.hpp"
#include "engine/phase2/stock_report.hpp"
#include "engine/storage_error.hpp"

namespace depot {

namespace {
constexpr std::size_t kMaxListedIds = 1000;
}  // namespace

Json keep_listed_ids(const Json& rows, const Json& ids) {
  std::unordered_set<std::string> wanted;
  for (const auto& id : ids) {
    if (id.is_string()) wanted.insert(id.get<std::string>());
  }
  Json kept = Json::array();
  for (const auto& row : rows) {
    auto id = row.find("id");
    if (id != row.end() && id->is_string() && wanted.contains(id->get<std::string>())) kept.push_back(row);
  }
  return kept;
}

EngineResult catalog_report(database::Connection& connection, const Json& args) {
  // The product count is checked first: the catalogue is always read whole.
  const std::int64_t products = DEPOT_TRY(mapped(database::query_count(connection, "SELECT count(*) FROM products", {})));
  if (products > kMaxExportRows) return fail("EXPORT_LIMIT");
  const Json* ids = args.is_object() && args.contains("ids") ? &args["ids"] : nullptr;
  const bool keep_listed = ids != nullptr && ids->is_array() && !ids->empty();
  if (keep_listed && ids->size() > kMaxListedIds) return fail("INVALID_INPUT");

  Json rows = DEPOT_TRY(query_json(
      connection,
      "SELECT p.id, p.sku, p.barcode, p.name, c.name AS category, un.code AS unit, p.purchase_price, p.sale_price,"
      " p.minimum_stock, p.reorder_threshold, p.active, p.notes FROM products p"
      " LEFT JOIN categories c ON c.id=p.category_id JOIN units un ON un.id=p.unit_id ORDER BY p.name",
      {}));
  if (keep_listed) rows = keep_listed_ids(rows, *ids);
  const auto total = static_cast<std::int64_t>(rows.size());
  return Json{{"rows", std::move(rows)}, {"total", total}, {"summary", Json::object()}};
}

}  // namespace depot
