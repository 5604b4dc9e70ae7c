/*
 * Tests the commercial.stock listing as the administrator: an empty database, one row per active
 * product and active warehouse with its alert, the filters, paging with a summary over every
 * matching row, and refused filters. report records a failed call and returns null. column reads
 * one string field from each row.
 */
#include <gtest/gtest.h>

#include "phase2/phase2_fixture.hpp"

namespace depot::testing {
namespace {

class StockReport : public Phase2Test {
 protected:
  Json report(Json args) {
    auto result = admin_call("commercial.stock", std::move(args));
    EXPECT_TRUE(result) << result.error();
    return result ? *result : Json();
  }
  static std::vector<std::string> column(const Json& rows, const char* key) {
    std::vector<std::string> values;
    for (const auto& row : rows) values.push_back(row[key].get<std::string>());
    return values;
  }
};

TEST_F(StockReport, EmptyDatabase) {
  // The money and quantity totals come back as strings, while lowCount is a number.
  EXPECT_EQ(report(Json::object()), Json::parse(R"({"rows":[],"total":0,"unitQuantities":[],
      "summary":{"valuationCentimes":"0","quantity":"0","lowCount":0}})"));
}

// With minimum 5000 and reorder 8000: Bolt at 5000 is not below the minimum, so it is "reorder".
// Cable at 4999 is "minimum". Anchor at 8001 is "ok". West has no balances, so all its rows are
// "out".
TEST_F(StockReport, EveryActivePairWithItsAlert) {
  const std::string east = add_warehouse("East");
  const std::string west = add_warehouse("West");
  const std::string closed = add_warehouse("Closed");
  const Json thresholds = {{"minimum_stock", 5000}, {"reorder_threshold", 8000}};
  const std::string at_reorder = add_product("Bolt", thresholds);
  const std::string below_minimum = add_product("Cable", thresholds);
  const std::string above = add_product("Anchor", thresholds);
  const std::string gone = add_product("Zinc", {{"unit_id", "kg"}});
  post("entry", east, {{at_reorder, 5000}, {below_minimum, 4999}, {above, 8001}, {gone, 100}}, "2025-01-10");
  post("entry", closed, {{above, 1000}}, "2025-01-10");
  // Archived with stock still inside: its balance is no longer listed.
  exec("UPDATE warehouses SET active=0 WHERE id='" + closed + "'");
  post("exit", east, {{gone, 100}}, "2025-01-11");
  archive("products", gone);

  const Json all = report(Json::object());
  EXPECT_EQ(all["total"], 6);  // 3 active products x 2 active warehouses, stock or not
  EXPECT_EQ(column(all["rows"], "name"), (std::vector<std::string>{"Anchor", "Anchor", "Bolt", "Bolt", "Cable", "Cable"}));
  EXPECT_EQ(column(all["rows"], "warehouse"), (std::vector<std::string>{"East", "West", "East", "West", "East", "West"}));
  EXPECT_EQ(column(all["rows"], "alert"), (std::vector<std::string>{"ok", "out", "reorder", "out", "minimum", "out"}));
  EXPECT_EQ(all["rows"][0]["unit"], "Pièce");
  EXPECT_EQ(all["rows"][0]["category"], nullptr);
  // 5000 + 4999 + 8001 in East; the 1000 still held in the closed warehouse is left out.
  EXPECT_EQ(all["summary"]["quantity"], "18000");
  // Every row except Anchor in East.
  EXPECT_EQ(all["summary"]["lowCount"], 5);

  struct Case {
    Json args;
    std::vector<std::string> alerts;
  };
  // Alert names are matched exactly, so "LOW" matches nothing. A warehouse_id that is not a text
  // is ignored.
  const Case cases[] = {
      {{{"alert", "low"}}, {"out", "reorder", "out", "minimum", "out"}},
      {{{"alert", "LOW"}}, {}},
      {{{"alert", "minimum"}}, {"minimum"}},
      {{{"alert", "ok"}, {"warehouse_id", east}}, {"ok"}},
      {{{"warehouse_id", west}, {"alert", "out"}}, {"out", "out", "out"}},
      {{{"product_id", at_reorder}}, {"reorder", "out"}},
      {{{"search", "sku-b"}}, {"reorder", "out"}},   // SKU, ASCII case ignored
      {{{"search", "abl"}}, {"minimum", "out"}},     // name contains
      {{{"search", "%"}}, {}},                         // matched as written: no name holds it
      {{{"search", "Zinc"}}, {}},                    // archived product
      {{{"warehouse_id", 7}, {"product_id", at_reorder}}, {"reorder", "out"}},  // not a text: no filter
      {{{"warehouse_id", closed}}, {}},
  };
  for (const auto& c : cases) {
    const Json result = report(c.args);
    EXPECT_EQ(column(result["rows"], "alert"), c.alerts) << c.args.dump();
    EXPECT_EQ(result["total"], c.alerts.size()) << c.args.dump();
  }
}

TEST_F(StockReport, SummaryCoversEveryMatchingRowNotOnlyThePage) {
  const std::string depot = add_warehouse("Depot");
  const std::string metre = add_product("Metre", {{"unit_id", "m"}, {"purchase_price", 1999}, {"barcode", "AB-12"}});
  const std::string small = add_product("Small", {{"purchase_price", 499}});
  post("entry", depot, {{metre, 1500}, {small, 1}}, "2025-01-10");
  // The 118 fillers have no stock, which gives 120 rows in one warehouse, 118 of them "out".
  for (int i = 0; i < 118; ++i) add_product("P" + std::to_string(100 + i));

  const Json page = report(Json::object());
  EXPECT_EQ(page["total"], 120);
  EXPECT_EQ(page["rows"].size(), 50u);
  // 1500 x 1999 + 1 x 499 thousandths of centimes, rounded half up.
  EXPECT_EQ(page["summary"], (Json{{"valuationCentimes", "2999"}, {"quantity", "1501"}, {"lowCount", 118}}));
  // Quantities are grouped by unit name.
  EXPECT_EQ(page["unitQuantities"], Json::parse(R"([{"unit":"M","quantity":"1500"},{"unit":"Pièce","quantity":"1"}])"));

  // Offset 100 of 120 leaves 20 rows even with a limit of 30, and the summary still covers every
  // row.
  const Json last = report({{"limit", 30}, {"offset", 100}});
  EXPECT_EQ(last["rows"].size(), 20u);
  EXPECT_EQ(last["summary"]["quantity"], "1501");
  // A negative offset and a zero limit are not refused; one row comes back.
  EXPECT_EQ(report({{"offset", -3}, {"limit", 0}})["rows"].size(), 1u);

  const Json by_barcode = report({{"search", "ab-12"}});
  ASSERT_EQ(by_barcode["rows"].size(), 1u);
  EXPECT_EQ(by_barcode["rows"][0]["barcode"], "AB-12");
  EXPECT_EQ(report({{"search", "Small"}})["summary"]["valuationCentimes"], "0");  // less than half a centime
}

TEST_F(StockReport, RefusesMalformedFilters) {
  struct Case {
    Json args;
    const char* expected;
  };
  const Case cases[] = {
      {{{"from", "2025-03-01"}, {"to", "2025-02-01"}}, "INVALID_DATE"},
      {{{"to", "2025-02-30"}}, "INVALID_DATE"},
      {{{"search", std::string(2001, 'x')}}, "INVALID_INPUT"},
      {{{"kind", std::string(2001, 'x')}}, "INVALID_INPUT"},
  };
  for (const auto& c : cases) EXPECT_EQ(error_of("commercial.stock", c.args, admin), c.expected);
  // Arguments given as an array are accepted.
  EXPECT_TRUE(admin_call("commercial.stock", Json::array({1})));
}

}  // namespace
}  // namespace depot::testing
