/*
 * Builds the inventory report from one FROM/WHERE text that both the page query and the summary
 * query use, so the summary covers every line that matches the filters, not just the page. Each
 * filter is bound by its position, ?1 to ?5, and each condition also holds when its text is empty.
 */
#include "engine/phase2/inventory_report.hpp"

#include <array>

#include "engine/helpers.hpp"
#include "engine/phase2/filtered_report_page.hpp"

namespace depot {

namespace {

// The order must match ?1..?5 in kInventoryFrom: ?4 and ?5 are the from and to bounds on i.date.
constexpr std::array<std::string_view, 5> kInventoryFilterKeys{"warehouse_id", "product_id", "category_id", "from",
                                                               "to"};

const std::string kInventoryFrom =
    " FROM inventory_lines l JOIN inventories i ON i.id=l.inventory_id JOIN warehouses w ON w.id=i.warehouse_id"
    " JOIN products p ON p.id=l.product_id JOIN units un ON un.id=p.unit_id"
    " WHERE (?1='' OR i.warehouse_id=?1) AND (?2='' OR l.product_id=?2) AND (?3='' OR p.category_id=?3)"
    " AND (?4='' OR i.date>=?4) AND (?5='' OR i.date<=?5)";

}  // namespace

EngineResult inventory_report(database::Connection& connection, const Json& args, bool for_export,
                              RowSink* export_rows) {
  // The difference column comes out NULL for an uncounted line, because counted is NULL there.
  FilteredPage page = DEPOT_TRY(read_filtered_page(
      connection, args, for_export,
      {kInventoryFilterKeys,
       "SELECT i.id, i.reference, i.date, i.status, w.name AS warehouse, p.sku, p.name, un.name AS unit, l.expected,"
       " l.counted, l.counted-l.expected AS difference, l.notes",
       kInventoryFrom, " ORDER BY i.rowid DESC, p.name"},
      export_rows));
  // An aggregate without GROUP BY always yields exactly one row, so summary[0] exists even when
  // nothing matches. COALESCE turns the NULL sums of an empty match into 0. A line counts as a
  // difference only when it has been counted.
  Json summary = DEPOT_TRY(query_json(
      connection,
      "SELECT count(*) AS lines, COALESCE(SUM(l.counted IS NULL),0) AS uncounted,"
      " COALESCE(SUM(l.counted IS NOT NULL AND l.counted<>l.expected),0) AS differences" +
          kInventoryFrom,
      page.filters));
  return Json{{"rows", std::move(page.rows)}, {"total", page.total}, {"summary", std::move(summary[0])}};
}

}  // namespace depot
