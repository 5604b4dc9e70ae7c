#include "engine/phase2/movement_ledger.hpp"

#include <string>

#include "engine/helpers.hpp"
#include "engine/phase2/filtered_report_page.hpp"
#include "engine/phase2/list_filters.hpp"
#include "engine/phase2/sql_conditions.hpp"

namespace depot {

namespace {

// The conditions of the filters that were given and the tables they read
// beside the movement. Every movement has its product, unit, warehouse,
// document and operator (foreign keys are enforced, and checked when a file
// is opened), so leaving out a join that no condition reads changes no count.
struct LedgerSelection {
  SqlConditions conditions;
  bool documents = false;
  bool products = false;
  bool users = false;  // the document's operator; needs documents

  std::string joins() const {
    std::string text;
    if (products) text += " JOIN products p ON p.id=m.product_id";
    if (documents) text += " JOIN documents d ON d.id=m.document_id";
    if (users) text += " JOIN users u ON u.id=d.operator_id";
    return text;
  }
};

// Dates are the documents' dates, not the posting times. Text searches look
// for the products and documents first, so the movements come from their
// indexes instead of a pass over the whole ledger.
Result<LedgerSelection> select_movements(const Json& args) {
  const auto filter = DEPOT_TRY(filter_values(args, kListFilterKeys));  // in the keys' fixed order
  const std::string &from = filter[0], &to = filter[1], &warehouse = filter[2], &product = filter[3],
                    &kind = filter[4], &category = filter[5], &search = filter[6], &operator_text = filter[7],
                    &document = filter[8], &reference = filter[9];
  LedgerSelection selection;
  auto& where = selection.conditions;
  if (!from.empty()) where.add("d.date>=?", {from});
  if (!to.empty()) where.add("d.date<=?", {to});
  if (!warehouse.empty()) where.add("m.warehouse_id=?", {warehouse});
  if (!product.empty()) where.add("m.product_id=?", {product});
  if (!kind.empty()) where.add("(m.kind=? OR d.kind=?)", {kind, kind});
  if (!category.empty()) where.add("p.category_id=?", {category});
  if (!search.empty()) {
    const std::string needle = contains_needle(search);
    where.add(
        "(m.product_id IN (SELECT id FROM products WHERE folded_contains(name,?) OR folded_contains(sku,?)"
        " OR barcode=? COLLATE NOCASE)"
        " OR m.document_id IN (SELECT id FROM documents WHERE folded_contains(reference,?)))",
        {needle, needle, search, needle});
  }
  if (!operator_text.empty()) {
    where.add("(d.operator_id=? OR folded_contains(u.name,?) OR u.username=? COLLATE NOCASE)",
              {operator_text, contains_needle(operator_text), operator_text});
  }
  if (!document.empty()) where.add("m.document_id=?", {document});
  if (!reference.empty()) {
    where.add("m.document_id IN (SELECT id FROM documents WHERE folded_contains(reference,?))",
              {contains_needle(reference)});
  }
  selection.documents = !from.empty() || !to.empty() || !kind.empty() || !operator_text.empty();
  selection.products = !category.empty();
  selection.users = !operator_text.empty();
  return selection;
}

const std::string kLedgerColumns =
    "SELECT m.id, m.document_id, m.product_id, m.warehouse_id, m.kind, m.quantity, m.before_quantity,"
    " m.after_quantity, m.unit_cost, m.created_at, p.sku, p.barcode, p.category_id, p.name AS product, p.unit_id,"
    " un.name AS unit, w.name AS warehouse, d.reference, d.reason, d.date, d.kind AS document_kind, d.notes,"
    " u.name AS operator, d.operator_id";

// The page is chosen on the movements' row ids alone, then only its rows are
// joined to their names.
std::string page_sql(const LedgerSelection& selection) {
  return kLedgerColumns + " FROM (SELECT m.rowid AS movement FROM movements m" + selection.joins() +
         selection.conditions.where() +
         " ORDER BY m.rowid DESC LIMIT ? OFFSET ?) page CROSS JOIN movements m ON m.rowid=page.movement"
         " JOIN products p ON p.id=m.product_id JOIN units un ON un.id=p.unit_id"
         " JOIN warehouses w ON w.id=m.warehouse_id JOIN documents d ON d.id=m.document_id"
         " JOIN users u ON u.id=d.operator_id ORDER BY m.rowid DESC";
}

// Every matching movement with its names, newest first, for an export: one
// pass that joins each movement as it is read, as a plain statement would.
std::string export_sql(const LedgerSelection& selection) {
  return kLedgerColumns +
         " FROM movements m JOIN products p ON p.id=m.product_id JOIN units un ON un.id=p.unit_id"
         " JOIN warehouses w ON w.id=m.warehouse_id JOIN documents d ON d.id=m.document_id"
         " JOIN users u ON u.id=d.operator_id" +
         selection.conditions.where() + " ORDER BY m.rowid DESC";
}

// Count, entries and exits of the matching movements per unit name, in one
// pass; the reply's total and summary are their sums. The movements are
// summed per product first, so each product's unit is looked up once, not
// once per movement; "+m.product_id" keeps SQLite from grouping along the
// product index, which would read the movements in random order.
std::string totals_sql(const LedgerSelection& selection) {
  return "SELECT un.name AS unit, sum(g.movements) AS movements, sum(g.entries) AS entries,"
         " sum(g.exits) AS exits FROM (SELECT m.product_id, count(*) AS movements,"
         " COALESCE(SUM(CASE WHEN m.quantity>0 THEN m.quantity END),0) AS entries,"
         " COALESCE(SUM(CASE WHEN m.quantity<0 THEN -m.quantity END),0) AS exits FROM movements m" +
         selection.joins() + selection.conditions.where() +
         " GROUP BY +m.product_id) g JOIN products p ON p.id=g.product_id JOIN units un ON un.id=p.unit_id"
         " GROUP BY un.name COLLATE BINARY ORDER BY un.name COLLATE BINARY";
}

// sum += value; STORAGE_ERROR on overflow, as SQLite's own sum would answer.
Result<void> add_checked(std::int64_t& sum, std::int64_t value) {
  if (__builtin_add_overflow(sum, value, &sum)) return fail("STORAGE_ERROR");
  return {};
}

}  // namespace

EngineResult movement_ledger(database::Connection& connection, const Json& args, bool for_export,
                             RowSink* export_rows) {
  DEPOT_TRY_VOID(validate_list_filters(args));
  const LedgerSelection selection = DEPOT_TRY(select_movements(args));
  const auto& values = selection.conditions.values();
  if (export_rows != nullptr) {
    // Read in the one pass that counts them; the sums are not exported.
    CountedExportRows counted(*export_rows);
    DEPOT_TRY_VOID(query_rows(connection, export_sql(selection), values, counted));
    const std::int64_t total = DEPOT_TRY(counted.total());
    return Json{{"rows", Json::array()}, {"total", total}};
  }

  Json per_unit = DEPOT_TRY(query_json(connection, totals_sql(selection), values));
  std::int64_t total = 0, entries = 0, exits = 0;
  Json unit_movements = Json::array();
  for (auto& unit : per_unit) {
    DEPOT_TRY_VOID(add_checked(total, unit["movements"].get<std::int64_t>()));
    DEPOT_TRY_VOID(add_checked(entries, unit["entries"].get<std::int64_t>()));
    DEPOT_TRY_VOID(add_checked(exits, unit["exits"].get<std::int64_t>()));
    unit.erase("movements");
    unit_movements.push_back(std::move(unit));
  }

  const PageWindow window = DEPOT_TRY(page_window(args, for_export, total));
  Json rows = DEPOT_TRY(query_json(connection, page_sql(selection), with_values(values, {window.limit, window.offset})));
  return Json{{"rows", std::move(rows)},
              {"total", total},
              {"summary", {{"entries", entries}, {"exits", exits}}},
              {"unitMovements", std::move(unit_movements)}};
}

}  // namespace depot
