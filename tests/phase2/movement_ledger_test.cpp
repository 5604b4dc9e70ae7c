// The movement ledger: its filters (document dates, movement or document
// kind, operator, search), newest-first paging and the entry/exit sums.
#include <gtest/gtest.h>

#include "phase2/report_fixture.hpp"

namespace depot::testing {
namespace {

class MovementLedger : public ReportTest {
 protected:
  // Five movements result from these posts: the entry adds one per line (hammer and rope), the
  // exit adds one, and the transfer adds one on each side. Their document dates are distinct,
  // which gives the order transfer, transfer, exit, entry, entry when the newest comes first.
  void SetUp() override {
    ReportTest::SetUp();
    main = add_warehouse("Main");
    annex = add_warehouse("Annex");
    hammer = add_product("Hammer", {{"barcode", "abc123"}});
    rope = add_product("Rope", {{"unit_id", "m"}});
    entry = post("entry", main, {{hammer, 10'000}, {rope, 4'500}}, "2025-01-31");
    exit = post("exit", main, {{hammer, 2'000}}, "2025-02-03");
    // With destination_id the hammer goes from Main into Annex, and the warehouse and transfer_in
    // cases depend on that.
    transfer = post("transfer", main, {{hammer, 3'000}}, "2025-02-10", {{"destination_id", annex}});
  }

  // The ids of the listed movements' documents, in reply order.
  std::vector<std::string> documents_of(const Json& ledger) {
    std::vector<std::string> ids;
    for (const auto& row : ledger["rows"]) ids.push_back(row["document_id"].get<std::string>());
    return ids;
  }

  std::string main, annex, hammer, rope, entry, exit, transfer;
};

TEST_F(MovementLedger, FiltersSelectMovements) {
  add_role("clerks", "Clerks", R"(["stock.view","stock.entry"])");
  add_user("u-clerk", "Clerk.Jones", "clerks");
  const std::string clerk_token = sign_in("Clerk.Jones", "motdepasse-user");
  // The clerk's token makes Clerk.Jones the operator of this movement. It has the latest date and
  // goes into Annex, so it comes first in every list that holds it.
  auto by_clerk = call("stock.post",
                       {{"kind", "entry"}, {"date", "2025-03-01"}, {"warehouse_id", annex}, {"reason", "r"},
                        {"lines", {{{"product_id", rope}, {"quantity", 1'000}}}}},
                       clerk_token);
  ASSERT_TRUE(by_clerk) << by_clerk.error();
  // The engine assigns the reference. The search case matches it whole, and the reference-part
  // case matches it without its first two characters.
  const std::string clerk_entry = (*by_clerk)["id"];
  const std::string reference = (*by_clerk)["reference"];

  struct Case {
    const char* label;
    Json filters;
    std::vector<std::string> documents;  // newest first
  };
  // Example: the search ABC123 matches hammer's barcode abc123 whatever the case, which selects
  // both transfer rows, the exit and only the hammer line of the entry. A warehouse_id that is not
  // text is ignored and gives the same six rows as no filter.
  const Case cases[] = {
      {"none", Json::object(), {clerk_entry, transfer, transfer, exit, entry, entry}},
      {"document date, not posting time", {{"to", "2025-01-31"}}, {entry, entry}},
      {"date range", {{"from", "2025-02-01"}, {"to", "2025-02-28"}}, {transfer, transfer, exit}},
      {"document kind", {{"kind", "transfer"}}, {transfer, transfer}},
      {"movement kind", {{"kind", "transfer_in"}}, {transfer}},
      {"warehouse", {{"warehouse_id", annex}}, {clerk_entry, transfer}},
      {"product", {{"product_id", rope}}, {clerk_entry, entry}},
      {"barcode in other case", {{"search", "ABC123"}}, {transfer, transfer, exit, entry}},
      {"part of the name", {{"search", "amme"}}, {transfer, transfer, exit, entry}},
      {"reference through search", {{"search", reference}}, {clerk_entry}},
      {"operator user name in other case", {{"operator_id", "clerk.jones"}}, {clerk_entry}},
      {"operator display name part", {{"operator_id", "ser Clerk"}}, {clerk_entry}},
      {"operator id", {{"operator_id", "u-clerk"}}, {clerk_entry}},
      {"document", {{"document_id", exit}}, {exit}},
      {"reference part", {{"reference", reference.substr(2)}}, {clerk_entry}},
      {"non-text filter is none", {{"warehouse_id", 7}}, {clerk_entry, transfer, transfer, exit, entry, entry}},
  };
  for (const auto& c : cases) {
    Json ledger = reply("commercial.ledger", c.filters);
    EXPECT_EQ(documents_of(ledger), c.documents) << c.label;
    // No limit is set, so total equals the number of rows listed.
    EXPECT_EQ(ledger["total"], c.documents.size()) << c.label;
  }
}

TEST_F(MovementLedger, RowsCarryTheirJoinedColumns) {
  // The exit document has one movement, so row 0 is that movement.
  Json row = reply("commercial.ledger", {{"document_id", exit}})["rows"][0];
  for (const char* key : {"id", "document_id", "product_id", "warehouse_id", "kind", "quantity", "before_quantity",
                          "after_quantity", "unit_cost", "created_at", "sku", "barcode", "category_id", "product",
                          "unit_id", "unit", "warehouse", "reference", "reason", "date", "document_kind", "notes",
                          "operator", "operator_id"}) {
    EXPECT_TRUE(row.contains(key)) << key;
  }
  // Exit quantities are stored as negative numbers, and after_quantity 8000 is the 10000 entered
  // minus the 2000 taken out.
  EXPECT_EQ(row["quantity"], -2'000);
  EXPECT_EQ(row["after_quantity"], 8'000);
  EXPECT_EQ(row["product"], "Hammer");
  EXPECT_EQ(row["unit"], "Pièce");
  // post() calls as the administrator, so the operator is the administrator's display name.
  EXPECT_EQ(row["operator"], "Chef de dépôt");
}

TEST_F(MovementLedger, SumsCoverEveryMatchAndCountATransferOnEachSide) {
  // The sums cover all five matches even though limit is 1. Entries are 17500 = 10000 + 4500 +
  // 3000 received by Annex, and exits are 5000 = 2000 + 3000 sent from Main.
  Json ledger = reply("commercial.ledger", {{"limit", 1}});
  EXPECT_EQ(ledger["rows"].size(), 1u);
  EXPECT_EQ(ledger["total"], 5);
  EXPECT_EQ(ledger["summary"], Json({{"entries", 17'500}, {"exits", 5'000}}));
  // "M" sorts before "Pièce" in byte order.
  EXPECT_EQ(ledger["unitMovements"], Json::parse(R"([{"unit":"M","entries":4500,"exits":0},
                                                    {"unit":"Pièce","entries":13000,"exits":5000}])"));

  // When no row matches, the sums are zero and the per-unit list is empty rather than missing.
  Json none = reply("commercial.ledger", {{"search", "no such thing"}});
  EXPECT_EQ(none["summary"], Json({{"entries", 0}, {"exits", 0}}));
  EXPECT_EQ(none["unitMovements"], Json::array());
}

TEST_F(MovementLedger, PagesNewestFirst) {
  // Newest first, the order is transfer, transfer, exit, entry, entry. Skipping two leaves exit
  // then entry, and total still counts all five.
  Json second_page = reply("commercial.ledger", {{"limit", 2}, {"offset", 2}});
  EXPECT_EQ(documents_of(second_page), (std::vector<std::string>{exit, entry}));
  EXPECT_EQ(second_page["total"], 5);
}

TEST_F(MovementLedger, RefusesBadFilters) {
  struct Case {
    Json filters;
    std::string error;
  };
  // A calendar day that does not exist and a range whose start comes after its end are both date
  // errors. A 2001-character reference is an input error.
  const Case cases[] = {
      {{{"from", "2025-02-30"}}, "INVALID_DATE"},
      {{{"from", "2025-03-01"}, {"to", "2025-02-01"}}, "INVALID_DATE"},
      {{{"reference", std::string(2001, 'x')}}, "INVALID_INPUT"},
  };
  for (const auto& c : cases) EXPECT_EQ(error_of("commercial.ledger", c.filters, admin), c.error) << c.filters;
}

}  // namespace
}  // namespace depot::testing
