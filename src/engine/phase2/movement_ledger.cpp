#include "engine/phase2/movement_ledger.hpp"

#include "engine/helpers.hpp"
#include "engine/phase2/list_filters.hpp"
#include "engine/phase2/filtered_report_page.hpp"

namespace depot {

namespace {

// ?1..?10 are the list filters in their fixed order; an empty text disables
// its condition. Dates are the documents' dates, not the posting times.
const std::string kLedgerFrom =
    " FROM movements m JOIN products p ON p.id=m.product_id JOIN units un ON un.id=p.unit_id"
    " JOIN warehouses w ON w.id=m.warehouse_id JOIN documents d ON d.id=m.document_id"
    " JOIN users u ON u.id=d.operator_id"
    " WHERE (?1='' OR d.date>=?1) AND (?2='' OR d.date<=?2) AND (?3='' OR m.warehouse_id=?3)"
    " AND (?4='' OR m.product_id=?4) AND (?5='' OR m.kind=?5 OR d.kind=?5) AND (?6='' OR p.category_id=?6)"
    " AND (?7='' OR p.name LIKE '%'||?7||'%' OR p.sku LIKE '%'||?7||'%' OR p.barcode=?7 COLLATE NOCASE"
    " OR d.reference LIKE '%'||?7||'%')"
    " AND (?8='' OR d.operator_id=?8 OR u.name LIKE '%'||?8||'%' OR u.username=?8 COLLATE NOCASE)"
    " AND (?9='' OR d.id=?9) AND (?10='' OR d.reference LIKE '%'||?10||'%')";

const std::string kLedgerColumns =
    "SELECT m.id, m.document_id, m.product_id, m.warehouse_id, m.kind, m.quantity, m.before_quantity,"
    " m.after_quantity, m.unit_cost, m.created_at, p.sku, p.barcode, p.category_id, p.name AS product, p.unit_id,"
    " un.name AS unit, w.name AS warehouse, d.reference, d.reason, d.date, d.kind AS document_kind, d.notes,"
    " u.name AS operator, d.operator_id";

const std::string kSums =
    "COALESCE(SUM(CASE WHEN m.quantity>0 THEN m.quantity END),0) AS entries,"
    " COALESCE(SUM(CASE WHEN m.quantity<0 THEN -m.quantity END),0) AS exits";

}  // namespace

EngineResult movement_ledger(database::Connection& connection, const Json& args, bool for_export) {
  FilteredPage page = DEPOT_TRY(read_filtered_page(
      connection, args, for_export, {kListFilterKeys, kLedgerColumns, kLedgerFrom, " ORDER BY m.rowid DESC"}));
  Json sums = DEPOT_TRY(query_json(connection, "SELECT " + kSums + kLedgerFrom, page.filters));
  Json per_unit = DEPOT_TRY(query_json(connection,
                                       "SELECT un.name AS unit, " + kSums + kLedgerFrom +
                                           " GROUP BY un.name COLLATE BINARY ORDER BY un.name COLLATE BINARY",
                                       page.filters));
  return Json{{"rows", std::move(page.rows)},
              {"total", page.total},
              {"summary", std::move(sums[0])},
              {"unitMovements", std::move(per_unit)}};
}

}  // namespace depot
