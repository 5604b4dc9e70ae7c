/*
 * Checks the admin detail operations for a product and a warehouse, each answering with a record,
 * a stock section and a movements section. The detail helper runs one operation as admin and
 * expects it to succeed. The product test reads stock across two warehouses and movements newest
 * first, and it covers unknown and malformed ids. The warehouse test builds 150 products so that
 * the stock section must page while the movements section stays capped.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "phase2/stock_tools_fixture.hpp"

namespace depot::testing {
namespace {

class EntityDetail : public StockToolsTest {
 protected:
  // On failure the error is recorded and an empty Json comes back, so the indexing that follows
  // fails the test's own checks instead of dereferencing a failed result.
  Json detail(std::string_view operation, Json args) {
    auto result = admin(operation, std::move(args));
    EXPECT_TRUE(result) << result.error();
    return result ? *result : Json();
  }
};

TEST_F(EntityDetail, ProductDetailHoldsItsStockEverywhereAndItsNewestMovements) {
  const std::string hammer = product("HAM-1");
  post("entry", main, {{hammer, 5000}});
  post("entry", annex, {{hammer, 2000}});
  post("exit", main, {{hammer, 1000}});

  const Json found = detail("products.detail", {{"id", hammer}});
  EXPECT_EQ(found["record"]["sku"], "HAM-1");
  // The total counts stock rows, not units: the hammer has a balance in main and in annex, so 2,
  // although its quantity is 5000 + 2000 - 1000 = 6000.
  EXPECT_EQ(found["stock"]["total"], 2);
  ASSERT_EQ(found["stock"]["rows"].size(), 2u);
  ASSERT_EQ(found["movements"]["rows"].size(), 3u);
  // Newest first: the exit of 1000 was posted last, so it is row 0 with quantity -1000.
  EXPECT_EQ(found["movements"]["rows"][0]["quantity"], -1000);

  // An id that matches nothing is not an error: it gives a null record and empty row arrays.
  const Json unknown = detail("products.detail", {{"id", "no-such-product"}});
  EXPECT_TRUE(unknown["record"].is_null());
  EXPECT_EQ(unknown["stock"]["rows"], Json::array());
  EXPECT_EQ(unknown["movements"]["rows"], Json::array());

  // An id of only whitespace, or arguments sent as an array instead of an object, are refused.
  EXPECT_EQ(admin_error("products.detail", {{"id", " "}}), "INVALID_INPUT");
  EXPECT_EQ(admin_error("warehouses.detail", Json::array({main})), "INVALID_INPUT");
}

TEST_F(EntityDetail, WarehouseDetailPagesTheStockButAlwaysShowsTheTwentyNewestMovements) {
  exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<150) "
       "INSERT INTO products(id,sku,name,unit_id) SELECT 'item-'||i,'ITEM-'||i,printf('Item %03d',i),'piece' FROM n");
  Json lines = Json::array();
  for (int i = 1; i <= 25; ++i) lines.push_back({{"product_id", "item-" + std::to_string(i)}, {"quantity", 1000}});
  // Only items 1 to 25 get stock, yet the stock total below is 150, so the warehouse stock section
  // lists products that have no balance as well.
  post("entry", main, {}, {{"lines", lines}});

  // With the default page of 100 rows, offset 100 leaves rows 101 to 150: 50 rows, the first of
  // them "Item 101".
  const Json second_page = detail("warehouses.detail", {{"id", main}, {"offset", 100}});
  EXPECT_EQ(second_page["record"]["code"], "MAIN");
  EXPECT_EQ(second_page["stock"]["total"], 150);
  ASSERT_EQ(second_page["stock"]["rows"].size(), 50u);
  EXPECT_EQ(second_page["stock"]["rows"][0]["name"], "Item 101");
  EXPECT_EQ(second_page["movements"]["total"], 25);
  ASSERT_EQ(second_page["movements"]["rows"].size(), 20u);
  // The offset leaves the movements alone: 25 exist, the 20 newest are shown, and the last line
  // posted (item-25) comes first.
  EXPECT_EQ(second_page["movements"]["rows"][0]["product_id"], "item-25");

  EXPECT_EQ(detail("warehouses.detail", {{"id", main}})["stock"]["rows"].size(), 100u);
}

}  // namespace
}  // namespace depot::testing
