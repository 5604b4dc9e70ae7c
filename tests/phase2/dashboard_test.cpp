/*
 * Tests the dashboard summary. The fixture moves the clock by setting `now` and signing the admin
 * in again, because sessions keep their own times. Each test posts entries, exits and transfers on
 * chosen dates, then compares the summary's valuation, counts, monthly figures and lists with
 * values worked out from those postings.
 */
#include <gtest/gtest.h>

#include "phase2/phase2_fixture.hpp"

namespace depot::testing {
namespace {

constexpr std::int64_t kMarch15Noon = 1'742'040'000;        // 2025-03-15 12:00 UTC
constexpr std::int64_t kJanuary31Late = 1'738'366'200;      // 2025-01-31 23:30 UTC, already February in Casablanca

class Dashboard : public Phase2Test {
 protected:
  // On failure this returns a null Json, so field lookups in the test fail as mismatches.
  Json dashboard() {
    auto result = admin_call("dashboard", Json::array());  // arguments are ignored
    EXPECT_TRUE(result) << result.error();
    return result ? *result : Json();
  }
  // Sessions hold their own times: sign in again at the new moment.
  void set_clock(std::int64_t seconds) {
    now = seconds;
    admin = sign_in("admin", kAdminPassword);
  }
};

TEST_F(Dashboard, EmptyDatabase) {
  EXPECT_EQ(dashboard(), Json::parse(R"({"valuationCentimes":"0","products":0,"outOfStock":0,"alerts":0,
      "monthly":{"entryDocuments":0,"exitDocuments":0,"entries":0,"exits":0},
      "recent":[],"warehouses":[],"top":[],"lowStock":[]})"));
}

// Main ends with Alpha 5000+1000-3000 = 3000, Beta 8000-1000-2000-2000-1000 = 2000 and Half 1500,
// so 6500 in all, with Annex holding Beta's 1000. March has one entry document (Alpha 1000) and
// three exits (2000+2000+3000 = 7000). The transfer counts as neither, and the April exit falls
// outside the month.
TEST_F(Dashboard, FiguresOfTheCurrentMonth) {
  set_clock(kMarch15Noon);
  const std::string main = add_warehouse("Main");
  const std::string annex = add_warehouse("Annex");
  const std::string closed = add_warehouse("Closed");
  const std::string alpha = add_product("Alpha", {{"purchase_price", 100}});
  const std::string beta = add_product("Beta", {{"minimum_stock", 5000}});
  const std::string half = add_product("Half", {{"purchase_price", 333}});
  const std::string stored = add_product("Stored", {{"purchase_price", 1000}});
  add_product("Empty");
  post("entry", main, {{alpha, 5000}, {beta, 8000}, {half, 1500}}, "2025-02-28");
  post("entry", closed, {{stored, 4000}}, "2025-02-01");
  exec("UPDATE warehouses SET active=0 WHERE id='" + closed + "'");
  post("entry", main, {{alpha, 1000}}, "2025-03-01");
  post("transfer", main, {{beta, 1000}}, "2025-03-05", {{"destination_id", annex}});
  post("exit", main, {{beta, 2000}}, "2025-03-10");
  post("exit", main, {{beta, 2000}}, "2025-03-11");
  post("exit", main, {{alpha, 3000}}, "2025-03-31");
  post("exit", main, {{beta, 1000}}, "2025-04-01");

  const Json summary = dashboard();
  // 3000 x 100 + 1500 x 333 (499.5 centimes, rounded up); the archived
  // warehouse's stock adds nothing.
  EXPECT_EQ(summary["valuationCentimes"], "800");
  EXPECT_EQ(summary["products"], 5);
  EXPECT_EQ(summary["outOfStock"], 1);  // Empty; Stored has stock in the archived warehouse
  // Beta's 2000 in Main plus 1000 in Annex is 3000, under its minimum of 5000.
  EXPECT_EQ(summary["alerts"], 2);      // Empty, and Beta under its minimum
  EXPECT_EQ(summary["monthly"], (Json{{"entryDocuments", 1}, {"exitDocuments", 3}, {"entries", 1000}, {"exits", 7000}}));
  EXPECT_EQ(summary["top"], Json::parse(R"([{"name":"Beta","quantity":4000},{"name":"Alpha","quantity":3000}])"));
  EXPECT_EQ(summary["warehouses"], Json::parse(R"([{"name":"Annex","products":1,"quantity":1000},
                                                   {"name":"Main","products":3,"quantity":6500}])"));
  ASSERT_EQ(summary["recent"].size(), 10u);
  // The newest movement is the April exit, even though its date is after the clock.
  const Json& newest = summary["recent"][0];
  EXPECT_EQ(newest["product"], "Beta");
  EXPECT_EQ(newest["warehouse"], "Main");
  EXPECT_EQ(newest["date"], "2025-04-01");
  EXPECT_EQ(newest["quantity"], -1000);
  EXPECT_EQ(newest["kind"], "exit");
  EXPECT_TRUE(newest.contains("reference") && newest.contains("before_quantity") && newest.contains("unit_cost"));
  ASSERT_EQ(summary["lowStock"].size(), 8u);  // 5 products x 2 active warehouses, less the 2 pairs that are ok
  for (const auto& row : summary["lowStock"]) EXPECT_NE(row["alert"], "ok");
}

// At kJanuary31Late it is already February in Casablanca, so the February entries count: 2000+4000
// = 6000. The January and March entries are left out.
TEST_F(Dashboard, MonthIsTheOneOfCasablanca) {
  set_clock(kJanuary31Late);
  const std::string main = add_warehouse("Main");
  const std::string bolt = add_product("Bolt");
  post("entry", main, {{bolt, 1000}}, "2025-01-31");
  post("entry", main, {{bolt, 2000}}, "2025-02-01");
  post("entry", main, {{bolt, 4000}}, "2025-02-28");
  post("entry", main, {{bolt, 8000}}, "2025-03-01");
  EXPECT_EQ(dashboard()["monthly"]["entries"], 6000);
  set_clock(kJanuary31Late - 3600);  // 23:30 in Casablanca: still January
  EXPECT_EQ(dashboard()["monthly"]["entries"], 1000);
}

// A role holding only products.view is refused the dashboard.
TEST_F(Dashboard, NeedsStockView) {
  add_role("clerk", "Clerk", R"(["products.view"])");
  add_user("clerk", "clerk", "clerk");
  EXPECT_EQ(error_of("dashboard", Json::object(), sign_in("clerk", "motdepasse-user")), "FORBIDDEN");
}

}  // namespace
}  // namespace depot::testing
