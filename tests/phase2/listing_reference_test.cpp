// The listings are built from the filters actually given and read only the
// rows their page needs. Each is compared here, filter by filter and page by
// page, with the straightforward single-statement query it replaces (kept
// below as the reference): same rows, same order, same totals. The fixture
// holds the ties that ordering must settle: products and warehouses sharing
// a name, names differing only in letter case, equal exit quantities; and
// the stock that totals read from balance rows must count without one: a
// product never posted, a balance back at 0, stock in an archived warehouse.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "database/single_row.hpp"
#include "engine/helpers.hpp"
#include "engine/phase2/dashboard.hpp"
#include "engine/phase2/stock_report.hpp"
#include "phase2/phase2_fixture.hpp"

namespace depot::testing {
namespace {

// ---- The reference queries: one statement each, every filter written so
// that an empty text holds for every row. Search texts in these tests hold no
// LIKE wildcard, so literal and wildcard matching agree.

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
// These columns are the row shape the ledger reply is expected to return.
const std::string kLedgerColumns =
    "SELECT m.id, m.document_id, m.product_id, m.warehouse_id, m.kind, m.quantity, m.before_quantity,"
    " m.after_quantity, m.unit_cost, m.created_at, p.sku, p.barcode, p.category_id, p.name AS product, p.unit_id,"
    " un.name AS unit, w.name AS warehouse, d.reference, d.reason, d.date, d.kind AS document_kind, d.notes,"
    " u.name AS operator, d.operator_id";
// Entries sum the positive quantities and exits the negated negative ones; COALESCE gives 0
// instead of null when no rows match.
const std::string kLedgerSums =
    "COALESCE(SUM(CASE WHEN m.quantity>0 THEN m.quantity END),0) AS entries,"
    " COALESCE(SUM(CASE WHEN m.quantity<0 THEN -m.quantity END),0) AS exits";

// One row for every pair of active product and active warehouse, with a missing balance counted as
// 0. The alert takes the first match: 0 gives out, below minimum gives minimum, up to the reorder
// threshold gives reorder. For example, bolt_1 in depot_b has 9000 - 2000 = 7000, which is at
// least 5000 and at most 8000, so reorder. The outer filter "low" matches every alert except ok.
const std::string kStockRows =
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

// An exact barcode match sorts first, then an exact SKU, then name and id. The quantity sums
// balances in every warehouse, archived ones included. The unit filter is ?6, bound after limit
// and offset.
const std::string kProductSearch =
    "SELECT p.*,u.name AS unit,COALESCE((SELECT sum(b.quantity) FROM balances b WHERE b.product_id=p.id),0)"
    " AS quantity FROM products p LEFT JOIN units u ON u.id=p.unit_id"
    " WHERE (?1='' OR p.sku=?1 COLLATE NOCASE OR p.barcode=?1 COLLATE NOCASE OR p.name LIKE '%'||?1||'%'"
    " OR p.sku LIKE '%'||?1||'%')"
    " AND (?2='' OR p.category_id=?2) AND (?3='' OR p.active=CAST(?3 AS INTEGER)) AND (?6='' OR p.unit_id=?6)"
    " ORDER BY CASE WHEN ?1<>'' AND p.barcode=?1 COLLATE NOCASE THEN 0"
    " WHEN ?1<>'' AND p.sku=?1 COLLATE NOCASE THEN 1 ELSE 2 END,p.name,p.id LIMIT ?4 OFFSET ?5";

// A document is cancelled when a reversal points at it; the newest by rowid comes first, not by
// document date.
const std::string kDocumentList =
    "SELECT d.*,w.name AS warehouse,CASE WHEN EXISTS(SELECT 1 FROM reversals r WHERE r.original_id=d.id) "
    "THEN 'cancelled' ELSE 'validated' END AS status FROM documents d LEFT JOIN warehouses w ON w.id=d.warehouse_id"
    " WHERE ?3='' OR d.reference LIKE '%'||?3||'%' OR d.reason LIKE '%'||?3||'%'"
    " ORDER BY d.rowid DESC LIMIT ?1 OFFSET ?2";

// The quantity of each active product sums its balances in all warehouses, archived ones included;
// a product counts as an alert when it is below its minimum or at or below its reorder threshold.
const std::string kDashboardCounts =
    "SELECT count(*) AS products,COALESCE(sum(CASE WHEN quantity=0 THEN 1 ELSE 0 END),0) AS outOfStock,"
    "COALESCE(sum(CASE WHEN quantity<minimum_stock OR quantity<=reorder_threshold THEN 1 ELSE 0 END),0) AS alerts "
    "FROM (SELECT p.id,p.minimum_stock,p.reorder_threshold,COALESCE(sum(b.quantity),0) AS quantity "
    "FROM products p LEFT JOIN balances b ON b.product_id=p.id WHERE p.active=1 GROUP BY p.id)";
// Unlike the counts, the value includes only balances in active warehouses.
const std::string kDashboardValue =
    "SELECT COALESCE(sum(b.quantity*p.purchase_price),0) FROM balances b JOIN products p ON p.id=b.product_id "
    "JOIN warehouses w ON w.id=b.warehouse_id WHERE p.active=1 AND w.active=1";
// Byte order puts both "Depot" rows before "annex"; a warehouse's product count includes only
// positive balances.
const std::string kDashboardWarehouses =
    "SELECT w.name,count(DISTINCT CASE WHEN b.quantity>0 THEN b.product_id END) AS products,"
    "COALESCE(sum(b.quantity),0) AS quantity FROM warehouses w LEFT JOIN balances b ON b.warehouse_id=w.id "
    "WHERE w.active=1 GROUP BY w.id ORDER BY w.name COLLATE BINARY";
// Ties in quantity are left to SQLite, and the dashboard must order them the same way.
const std::string kDashboardTop =
    "SELECT p.name,sum(-m.quantity) AS quantity FROM movements m JOIN products p ON p.id=m.product_id "
    "JOIN documents d ON d.id=m.document_id WHERE m.kind='exit' AND d.date>=?1 AND d.date<=?2 "
    "GROUP BY p.id ORDER BY quantity DESC LIMIT 5";

constexpr std::int64_t kJune15 = 1'749'988'800;  // 2025-06-15 12:00 UTC

class ListingReference : public Phase2Test {
 protected:
  void SetUp() override {
    Phase2Test::SetUp();
    // Pins the clock, so the dashboard's month is June 2025.
    now = kJune15;
    admin = sign_in("admin", kAdminPassword);
    tools = save("categories", {{"name", "Tools"}});
    // Two warehouses named alike, one whose name sorts after them only in
    // byte order, and one archived with stock inside.
    depot_a = save("warehouses", {{"name", "Depot"}, {"code", "D-A"}});
    depot_b = save("warehouses", {{"name", "Depot"}, {"code", "D-B"}});
    // Lowercase, so byte order sorts it after "Depot" although alphabetical order would put it
    // first.
    annex = save("warehouses", {{"name", "annex"}, {"code", "ANX"}});
    closed = save("warehouses", {{"name", "Closed"}, {"code", "CLS"}});
    bolt_1 = add_product("Bolt", {{"sku", "B-1"}, {"barcode", "4006"}, {"minimum_stock", 5000},
                                  {"reorder_threshold", 8000}, {"purchase_price", 1999}});
    bolt_2 = add_product("Bolt", {{"sku", "B-2"}, {"unit_id", "kg"}, {"category_id", tools}, {"purchase_price", 7}});
    // Differs from the two "Bolt" products only in case: byte order puts it after them, while the
    // "bolt" search matches all three through LIKE's ASCII case folding.
    bolt_lower = add_product("bolt", {{"sku", "B-3"}, {"minimum_stock", 1000}});
    anchor = add_product("Anchor", {{"sku", "A-1"}, {"category_id", tools}, {"purchase_price", 333}});
    rope = add_product("Rope", {{"sku", "R-1"}, {"unit_id", "m"}, {"reorder_threshold", 100000}});
    old = add_product("Old", {{"sku", "O-1"}});
    // Never posted: every pair of it lacks a balance row.
    nail = add_product("Nail", {{"sku", "N-1"}, {"unit_id", "kg"}});
    // The role lets the clerk post entries, so the operator filters have a document from a second
    // user.
    add_role("clerks", "Clerks", R"(["stock.view","stock.entry","stock.exit"])");
    add_user("u-clerk", "Clerk.Jones", "clerks");
    clerk = sign_in("Clerk.Jones", "motdepasse-user");

    post("entry", depot_a, {{bolt_1, 6000}, {bolt_2, 2500}, {anchor, 10000}, {rope, 50000}}, "2025-05-20");
    post("entry", depot_b, {{bolt_1, 9000}, {bolt_lower, 500}, {old, 1000}}, "2025-05-31");
    post("entry", closed, {{anchor, 4000}, {rope, 1000}}, "2025-06-01");
    post("transfer", depot_a, {{anchor, 3000}}, "2025-06-02", {{"destination_id", annex}});
    // Kept so that it can be reversed below, which gives the document list one cancelled document.
    const std::string exit = post("exit", depot_a, {{bolt_1, 2000}, {rope, 2000}}, "2025-06-03");
    post("exit", depot_b, {{bolt_1, 2000}}, "2025-06-30");
    // A balance row back at 0: "out" through its row.
    post("exit", depot_a, {{bolt_2, 2500}}, "2025-05-25");
    post("adjustment", annex, {{anchor, -1000}}, "2025-07-01");
    auto by_clerk = call("stock.post",
                         {{"kind", "entry"}, {"date", "2025-06-10"}, {"warehouse_id", annex}, {"reason", "delivery"},
                          {"lines", {{{"product_id", bolt_2}, {"quantity", 1500}}}}},
                         clerk);
    ASSERT_TRUE(by_clerk) << by_clerk.error();
    clerk_entry = (*by_clerk)["id"];
    clerk_reference = (*by_clerk)["reference"];
    ASSERT_TRUE(admin_call("commercial.reverse",
                           {{"confirmed", true}, {"id", exit}, {"reason", "mistake"}, {"date", "2025-06-12"}}));
    // Archived only after stock was posted, so the closed warehouse keeps balance rows that the
    // totals must leave out.
    exec("UPDATE warehouses SET active=0 WHERE id='" + closed + "'");
    exec("UPDATE products SET active=0 WHERE id='" + old + "'");
  }

  // On failure the query is named in the test output and a null Json is returned, so the
  // comparison fails too.
  Json rows_of(const std::string& sql, const std::vector<database::SqlValue>& params) {
    auto rows = query_json(state->connection, sql, params);
    EXPECT_TRUE(rows) << rows.error() << " in " << sql;
    return rows ? *rows : Json();
  }
  // -1 on failure, which no real count can match.
  std::int64_t count_of(const std::string& sql, const std::vector<database::SqlValue>& params) {
    auto value = database::query_count(state->connection, sql, params);
    EXPECT_TRUE(value) << sql;
    return value ? *value : -1;
  }
  Json reply(std::string_view operation, const Json& args) {
    auto result = admin_call(operation, args);
    EXPECT_TRUE(result) << operation << " " << args.dump() << ": " << result.error();
    return result ? *result : Json();
  }

  // The argument sets of a table: each filter set with each paging.
  static std::vector<Json> with_pages(const std::vector<Json>& filters, const std::vector<Json>& pages) {
    // Each filter set is merged with each paging; update overwrites any keys the two share.
    std::vector<Json> all;
    for (const auto& filter : filters) {
      for (const auto& page : pages) {
        Json args = filter;
        args.update(page);
        all.push_back(std::move(args));
      }
    }
    return all;
  }
  // One-row pages at every position, a short page across the ties, and pages
  // past the end.
  static std::vector<Json> pages() {
    // The default page, a short page, a page beyond the rows, and the offset cap.
    std::vector<Json> all{Json::object(), {{"limit", 3}, {"offset", 2}}, {{"limit", 5}, {"offset", 40}},
                          {{"limit", 2}, {"offset", 10'000'000}}};
    // One-row pages at offsets 0 to 24 check each position one by one, ties included.
    for (int offset = 0; offset < 25; ++offset) all.push_back({{"limit", 1}, {"offset", offset}});
    return all;
  }

  std::string tools, depot_a, depot_b, annex, closed, bolt_1, bolt_2, bolt_lower, anchor, rope, old, nail, clerk,
      clerk_entry, clerk_reference;
};

// Binds only text values. A missing or non-text argument becomes "", which turns off that filter's
// "?n=''" clause, just as the engine ignores a warehouse_id of 7.
std::vector<database::SqlValue> texts(const Json& args, std::initializer_list<const char*> keys) {
  std::vector<database::SqlValue> values;
  for (const char* key : keys) {
    values.emplace_back(args.contains(key) && args[key].is_string() ? args[key].get<std::string>() : "");
  }
  return values;
}

// 50 matches page_limit's default; every limit and offset in these cases is already within the
// clamps, so the reference can use them as given.
std::int64_t limit_of(const Json& args) { return args.value("limit", std::int64_t{50}); }
std::int64_t offset_of(const Json& args) { return args.value("offset", std::int64_t{0}); }

TEST_F(ListingReference, MovementLedger) {
  const auto cases = with_pages(
      {Json::object(),
       {{"from", "2025-06-01"}},
       {{"to", "2025-05-31"}},
       {{"from", "2025-06-01"}, {"to", "2025-06-30"}},
       {{"warehouse_id", depot_b}},
       {{"product_id", bolt_1}},
       {{"product_id", bolt_1}, {"warehouse_id", depot_a}},
       {{"kind", "transfer"}},
       {{"kind", "exit"}},
       {{"kind", "adjustment"}},
       {{"category_id", tools}},
       {{"search", "bolt"}},
       {{"search", "4006"}},
       {{"search", "ENT-"}},
       {{"operator_id", "clerk.jones"}},
       {{"operator_id", "ser Clerk"}},
       {{"operator_id", "u-clerk"}},
       {{"document_id", clerk_entry}},
       {{"reference", clerk_reference.substr(3)}},
       {{"search", "b"}, {"from", "2025-06-01"}, {"kind", "exit"}, {"category_id", ""}},
       {{"warehouse_id", 7}, {"search", "nothing like it"}}},
      pages());
  for (const auto& args : cases) {
    SCOPED_TRACE(args.dump());
    auto filters = texts(args, {"from", "to", "warehouse_id", "product_id", "kind", "category_id", "search",
                                "operator_id", "document_id", "reference"});
    // Limit and offset become ?11 and ?12, after the ten filter texts.
    auto page = filters;
    page.emplace_back(limit_of(args));
    page.emplace_back(offset_of(args));
    // The ledger reply has four parts: the page of rows, the total over all filtered rows, the
    // summed entries and exits, and the same sums per unit in byte order of the unit name.
    const Json expected = {
        {"rows", rows_of(kLedgerColumns + kLedgerFrom + " ORDER BY m.rowid DESC LIMIT ?11 OFFSET ?12", page)},
        {"total", count_of("SELECT count(*)" + kLedgerFrom, filters)},
        {"summary", rows_of("SELECT " + kLedgerSums + kLedgerFrom, filters)[0]},
        {"unitMovements", rows_of("SELECT un.name AS unit, " + kLedgerSums + kLedgerFrom +
                                      " GROUP BY un.name COLLATE BINARY ORDER BY un.name COLLATE BINARY",
                                  filters)}};
    EXPECT_EQ(reply("commercial.ledger", args), expected);
  }
}

TEST_F(ListingReference, StockReport) {
  const auto cases = with_pages({Json::object(),
                                 {{"warehouse_id", depot_b}},
                                 {{"warehouse_id", closed}},
                                 {{"product_id", bolt_2}},
                                 {{"category_id", tools}},
                                 {{"search", "bolt"}},
                                 {{"search", "4006"}},
                                 {{"search", "-1"}},
                                 {{"alert", "low"}},
                                 {{"alert", "out"}},
                                 {{"alert", "minimum"}},
                                 {{"alert", "reorder"}},
                                 {{"alert", "ok"}},
                                 {{"alert", "LOW"}},
                                 {{"alert", "low"}, {"search", "bolt"}, {"warehouse_id", depot_a}}},
                                pages());
  for (const auto& args : cases) {
    SCOPED_TRACE(args.dump());
    auto filters = texts(args, {"warehouse_id", "product_id", "category_id", "search", "alert"});
    auto page = filters;
    page.emplace_back(limit_of(args));
    page.emplace_back(offset_of(args));
    // low sums the boolean alert<>'ok', so it counts the rows that are not ok.
    const Json sums = rows_of("SELECT COALESCE(sum(quantity*purchase_price),0) AS value,"
                              " COALESCE(sum(quantity),0) AS quantity, COALESCE(sum(alert<>'ok'),0) AS low FROM (" +
                                  kStockRows + ")",
                              filters)[0];
    Json per_unit = Json::array();
    for (const auto& unit : rows_of("SELECT unit, sum(quantity) AS quantity FROM (" + kStockRows +
                                        ") GROUP BY unit COLLATE BINARY ORDER BY unit COLLATE BINARY",
                                    filters)) {
      // Quantities per unit are sent as text.
      per_unit.push_back({{"unit", unit["unit"]}, {"quantity", std::to_string(unit["quantity"].get<std::int64_t>())}});
    }
    const Json expected = {
        {"rows", rows_of(kStockRows +
                             " ORDER BY name COLLATE BINARY,warehouse COLLATE BINARY,product_id,warehouse_id "
                             "LIMIT ?6 OFFSET ?7",
                         page)},
        {"total", count_of("SELECT count(*) FROM (" + kStockRows + ")", filters)},
        {"summary",
         {{"valuationCentimes", std::to_string((sums["value"].get<std::int64_t>() + 500) / 1000)},
          {"quantity", std::to_string(sums["quantity"].get<std::int64_t>())},
          {"lowCount", sums["low"]}}},
        {"unitQuantities", per_unit}};
    EXPECT_EQ(reply("commercial.stock", args), expected);
  }
}

TEST_F(ListingReference, StockReportForExportReadsEveryRowInOrder) {
  // Passing true asks for the export form, which ignores limit and offset and returns every
  // matching row in listing order.
  auto exported = stock_report(state->connection, {{"alert", "low"}, {"limit", 1}, {"offset", 3}}, true);
  ASSERT_TRUE(exported) << exported.error();
  EXPECT_EQ((*exported)["rows"],
            rows_of(kStockRows + " ORDER BY name COLLATE BINARY,warehouse COLLATE BINARY,product_id,warehouse_id",
                    {"", "", "", "", "low"}));
}

TEST_F(ListingReference, ProductSearch) {
  const auto cases = with_pages({Json::object(),
                                 {{"search", "bolt"}},
                                 {{"search", "4006"}},
                                 {{"search", "b-2"}},
                                 {{"search", "1"}},
                                 {{"category_id", tools}},
                                 {{"active", "1"}},
                                 {{"active", "0"}},
                                 {{"active", "x"}},
                                 {{"unit_id", "piece"}},
                                 {{"search", "b"}, {"unit_id", "piece"}, {"active", "1"}}},
                                pages());
  for (const auto& args : cases) {
    SCOPED_TRACE(args.dump());
    // Bound in the order ?1 search, ?2 category, ?3 active, ?4 limit, ?5 offset, ?6 unit.
    auto params = texts(args, {"search", "category_id", "active"});
    params.emplace_back(limit_of(args));
    params.emplace_back(offset_of(args));
    params.push_back(texts(args, {"unit_id"})[0]);
    EXPECT_EQ(reply("products.search", args), rows_of(kProductSearch, params));
  }
}

TEST_F(ListingReference, DocumentList) {
  const auto cases = with_pages({Json::object(), {{"search", "ent-"}}, {{"search", "mistake"}}, {{"search", "AJU"}}},
                                pages());
  for (const auto& args : cases) {
    SCOPED_TRACE(args.dump());
    EXPECT_EQ(reply("commercial.documents", args),
              rows_of(kDocumentList, {limit_of(args), offset_of(args), texts(args, {"search"})[0]}));
  }
}

TEST_F(ListingReference, Dashboard) {
  // Two exits of equal quantity in the month: the top list must settle the
  // tie as the reference does.
  post("exit", depot_a, {{rope, 2000}}, "2025-06-14");
  // The entry gives bolt_2 stock in depot_b, so that its exit of 500 ties with bolt_lower's exit
  // of 500.
  post("entry", depot_b, {{bolt_2, 500}}, "2025-06-14");
  post("exit", depot_b, {{bolt_2, 500}}, "2025-06-14");
  post("exit", depot_b, {{bolt_lower, 500}}, "2025-06-14");

  // The bounds are compared as text, so "2025-06-31" is not a real date yet still covers every
  // June date.
  const std::vector<database::SqlValue> month{std::string("2025-06-01"), std::string("2025-06-31")};
  Json expected = rows_of(kDashboardCounts, {})[0];
  expected["valuationCentimes"] = std::to_string((count_of(kDashboardValue, {}) + 500) / 1000);
  expected["warehouses"] = rows_of(kDashboardWarehouses, {});
  expected["top"] = rows_of(kDashboardTop, month);
  // The first 20 low rows in the stock report's order.
  expected["lowStock"] = rows_of(kStockRows +
                                     " ORDER BY name COLLATE BINARY,warehouse COLLATE BINARY,product_id,warehouse_id "
                                     "LIMIT 20",
                                 {"", "", "", "", "low"});

  auto summary = dashboard_summary(state->connection, kJune15);
  ASSERT_TRUE(summary) << summary.error();
  // Only these keys are compared.
  for (const char* key : {"valuationCentimes", "products", "outOfStock", "alerts", "warehouses", "top", "lowStock"}) {
    EXPECT_EQ((*summary)[key], expected[key]) << key;
  }
}

}  // namespace
}  // namespace depot::testing
