/*
 * Tests product search, exact code lookup and bulk changes through the admin helpers of
 * StockToolsTest. The fixture creates an active and an archived category and four products whose
 * codes overlap on "6111", one of them archived, so that ranking and filters can be told apart.
 * ids() reduces a reply to its ordered row ids. products_state() snapshots the search output so a
 * failed bulk call can be shown to change nothing.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "phase2/stock_tools_fixture.hpp"

namespace depot::testing {
namespace {

class ProductTools : public StockToolsTest {
 protected:
  void SetUp() override {
    StockToolsTest::SetUp();
    // Stops if the base fixture already failed, so no product is built on a missing setup.
    if (HasFatalFailure()) return;
    tools = save("categories", {{"name", "Outillage"}});
    retired = save("categories", {{"name", "Ancienne gamme"}});
    // The code 6111 is Zeta's barcode, Yoke's SKU and part of Box's name.
    zeta = product("ZT-1", {{"name", "Zeta"}, {"barcode", "6111"}, {"category_id", tools}});
    yoke = product("6111", {{"name", "Yoke"}, {"unit_id", "kg"}});
    box = product("BX-1", {{"name", "Box 6111"}, {"category_id", tools}});
    old = product("OLD-1", {{"name", "Old"}, {"barcode", "OLD-CODE"}});
    exec("UPDATE products SET active=0 WHERE id='" + old + "'");
    exec("UPDATE categories SET active=0 WHERE id='" + retired + "'");
  }

  // Records a failure and returns no ids when the call fails.
  std::vector<std::string> ids(const std::string& operation, Json args) {
    auto result = admin(operation, std::move(args));
    EXPECT_TRUE(result) << result.error();
    std::vector<std::string> found;
    if (result) {
      for (const Json& row : *result) found.push_back(row["id"]);
    }
    return found;
  }
  // The products table as text: any change to any product changes it.
  std::string products_state() {
    // A limit of 200 covers every product this fixture creates.
    auto rows = admin("products.search", {{"limit", 200}});
    return rows ? rows->dump() : std::string();
  }

  std::string tools, retired, zeta, yoke, box, old;
};

// Without a search, rows are ordered by name (Box 6111, Old, Yoke, Zeta). A search ranks an exact
// barcode match, then an exact SKU match, then containment. active filters only as text. The page
// with limit 2 and offset 1 of that order is old, then yoke.
TEST_F(ProductTools, SearchPutsExactCodesFirstAndAppliesEveryFilter) {
  struct Case {
    const char* what;
    Json args;
    std::vector<std::string> expected;
  };
  const std::vector<Case> cases = {
      {"no filter: every product by name", Json::object(), {box, old, yoke, zeta}},
      {"barcode match, then SKU match, then name", {{"search", "6111"}}, {zeta, yoke, box}},
      {"SKU match ignores case, containment follows", {{"search", "bx-1"}}, {box}},
      {"part of a SKU", {{"search", "T-"}}, {zeta}},
      {"the barcode is matched whole only", {{"search", "OLD-C"}}, {}},
      {"a whole barcode", {{"search", "old-code"}}, {old}},
      {"archived only", {{"active", "0"}}, {old}},
      {"active only", {{"active", "1"}}, {box, yoke, zeta}},
      {"active as a number is no filter", {{"active", 1}}, {box, old, yoke, zeta}},
      {"by category", {{"category_id", tools}}, {box, zeta}},
      {"by unit", {{"unit_id", "kg"}}, {yoke}},
      {"filters combine", {{"search", "6111"}, {"category_id", tools}}, {zeta, box}},
      {"a page", {{"limit", 2}, {"offset", 1}}, {old, yoke}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(ids("products.search", c.args), c.expected);
  }
}

// Quantity sums every warehouse (2500 + 500 = 3000 thousandths), and unit is the unit's display
// name.
TEST_F(ProductTools, SearchRowsCarryTheUnitNameAndTheStockOfEveryWarehouse) {
  post("entry", main, {{zeta, 2500}});
  post("entry", annex, {{zeta, 500}});
  auto rows = admin("products.search", {{"search", "6111"}});
  ASSERT_TRUE(rows) << rows.error();
  ASSERT_EQ(rows->size(), 3u);
  EXPECT_EQ((*rows)[0]["quantity"], 3000);
  EXPECT_EQ((*rows)[0]["unit"], "Pièce");
  EXPECT_EQ((*rows)[0]["sku"], "ZT-1");
  EXPECT_EQ((*rows)[1]["quantity"], 0);
  EXPECT_EQ((*rows)[1]["unit"], "Kg");
}

// Lookup trims the code and ignores case, matches whole codes only, skips archived products, and
// puts the barcode owner before the SKU owner.
TEST_F(ProductTools, LookupResolvesActiveCodesBarcodeOwnerFirst) {
  struct Case {
    const char* what;
    Json args;
    std::vector<std::string> expected;
    const char* error = "";
  };
  const std::vector<Case> cases = {
      {"one product's barcode and another's SKU", {{"search", "6111"}}, {zeta, yoke}},
      {"a SKU in another case, trimmed", {{"search", " zt-1 "}}, {zeta}},
      {"part of a code finds nothing", {{"search", "ZT"}}, {}},
      {"an archived product's code", {{"search", "OLD-CODE"}}, {}},
      {"blank search", {{"search", "  "}}, {}, "INVALID_INPUT"},
      {"arguments as an array", Json::array({"6111"}), {}, "INVALID_INPUT"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (*c.error) {
      EXPECT_EQ(admin_error("products.lookup", c.args), c.error);
    } else {
      EXPECT_EQ(ids("products.lookup", c.args), c.expected);
    }
  }
  auto row = admin("products.lookup", {{"search", "6111"}});
  ASSERT_TRUE(row && !row->empty());
  // Lookup rows carry no stock quantity, unlike search rows.
  EXPECT_FALSE((*row)[0].contains("quantity"));
}

// Box gets stock so that archiving zeta and box together fails on box.
TEST_F(ProductTools, BulkChangeRefusesBadRequestsAndChangesNothing) {
  post("entry", main, {{box, 1000}});
  auto bulk = [](Json ids, const char* field, Json value) {
    return Json{{"confirmed", true}, {"ids", std::move(ids)}, {"field", field}, {"value", std::move(value)}};
  };
  Json too_many = Json::array();
  for (int i = 0; i < 1001; ++i) too_many.push_back(zeta);
  Json unconfirmed = bulk({zeta}, "active", 0);
  unconfirmed["confirmed"] = 1;
  struct Case {
    const char* what;
    Json args;
    const char* error;
  };
  // Every case must leave the snapshot unchanged, including those that fail only on a later id.
  // Types are strict: active must be the integer 0 or 1, and the ids must all be text.
  const std::vector<Case> cases = {
      {"confirmed 1", unconfirmed, "CONFIRM_REQUIRED"},
      {"no arguments", Json(nullptr), "CONFIRM_REQUIRED"},
      {"ids not a list", bulk(zeta, "active", 0), "INVALID_INPUT"},
      {"no ids", bulk(Json::array(), "active", 0), "INVALID_INPUT"},
      {"1001 ids", bulk(too_many, "active", 0), "INVALID_INPUT"},
      {"another column", bulk({zeta}, "name", "x"), "INVALID_INPUT"},
      {"active as a boolean", bulk({zeta}, "active", false), "INVALID_INPUT"},
      {"active as text", bulk({zeta}, "active", "0"), "INVALID_INPUT"},
      {"active as 1.0", bulk({zeta}, "active", 1.0), "INVALID_INPUT"},
      {"active 2", bulk({zeta}, "active", 2), "INVALID_INPUT"},
      {"an empty category id", bulk({zeta}, "category_id", ""), "INACTIVE_REFERENCE"},
      {"an archived category", bulk({zeta}, "category_id", retired), "INACTIVE_REFERENCE"},
      {"an id that is not text after a good one", bulk({zeta, 7}, "category_id", nullptr), "INVALID_INPUT"},
      {"an unknown id last", bulk({zeta, yoke, "no-such-product"}, "category_id", tools), "NOT_FOUND"},
      {"archiving a product with stock", bulk({zeta, box}, "active", 0), "REFERENCE_IN_USE"},
  };
  const std::string before = products_state();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(admin_error("products.bulk", c.args), c.error);
    EXPECT_EQ(products_state(), before);
  }
  EXPECT_EQ(count_audit("PRODUCT_BULK_UPDATED"), 0);
}

// 999 valid ids followed by one unknown id. NOT_FOUND with only "old" archived shows that none of
// the 999 were changed.
TEST_F(ProductTools, BulkChangeOfAThousandFailsWholeOnItsLastId) {
  exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<999) "
       "INSERT INTO products(id,sku,name,unit_id) SELECT 'bulk-'||i,'BULK-'||i,'Bulk '||i,'piece' FROM n");
  Json ids = Json::array();
  for (int i = 1; i <= 999; ++i) ids.push_back("bulk-" + std::to_string(i));
  ids.push_back("no-such-product");
  EXPECT_EQ(admin_error("products.bulk", {{"confirmed", true}, {"ids", ids}, {"field", "active"}, {"value", 0}}),
            "NOT_FOUND");
  EXPECT_EQ(count("SELECT count(*) FROM products WHERE active=0"), 1);
}

TEST_F(ProductTools, BulkChangeSetsClearsArchivesAndRestores) {
  auto bulk = [&](Json ids, const char* field, Json value) {
    return admin("products.bulk",
                 {{"confirmed", true}, {"ids", std::move(ids)}, {"field", field}, {"value", std::move(value)}});
  };
  // A repeated id is counted once per occurrence, so yoke twice and zeta give 3.
  auto updated = bulk({yoke, yoke, zeta}, "category_id", tools);
  ASSERT_TRUE(updated) << updated.error();
  EXPECT_EQ(*updated, (Json{{"updated", 3}}));
  EXPECT_EQ(ids("products.search", {{"category_id", tools}}), (std::vector<std::string>{box, yoke, zeta}));

  ASSERT_TRUE(bulk({zeta, box}, "category_id", nullptr));
  ASSERT_TRUE(bulk({yoke}, "category_id", 42));  // anything but text clears it too
  EXPECT_EQ(count("SELECT count(*) FROM products WHERE category_id IS NOT NULL"), 0);

  ASSERT_TRUE(bulk({zeta, box}, "active", 0));
  EXPECT_EQ(ids("products.search", {{"active", "0"}}), (std::vector<std::string>{box, old, zeta}));
  // Restoring never looks at balances: the archived product got stock behind
  // the catalogue's back.
  exec("INSERT INTO balances(product_id,warehouse_id,quantity) VALUES('" + old + "','" + main + "',5)");
  ASSERT_TRUE(bulk({old, zeta, box}, "active", 1));
  EXPECT_EQ(ids("products.search", {{"active", "0"}}), std::vector<std::string>{});
  // One audit row for each of the five successful bulk calls above.
  EXPECT_EQ(count_audit("PRODUCT_BULK_UPDATED"), 5);
}

}  // namespace
}  // namespace depot::testing
