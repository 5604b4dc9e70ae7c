/*
 * Tests the products.delete operation, which removes a product only when it has no movements and
 * no inventory lines. It also tests the quote_identifier helper. Each case goes through the
 * catalog fixture's outcome helper, which yields an error code or "ok". The checks then look at
 * the products rows, the balances rows and the audit rows directly.
 */
#include "engine/product_delete/product_delete.hpp"

#include "catalog/catalog_fixture.hpp"

namespace depot::testing {
namespace {

using ProductDeleteTest = CatalogTest;

// Wraps the name in double quotes and doubles each inner quote. For example, a"b becomes "a""b".
// An empty name still gives a pair of quotes.
TEST(QuoteIdentifier, DoublesInnerQuotes) {
  EXPECT_EQ(quote_identifier("balances"), "\"balances\"");
  EXPECT_EQ(quote_identifier("a\"b"), "\"a\"\"b\"");
  EXPECT_EQ(quote_identifier(""), "\"\"");
}

TEST_F(ProductDeleteTest, NeedsConfirmationAndAnId) {
  // The first three cases have an id that does not exist, yet they get CONFIRM_REQUIRED, so
  // confirmation is checked before the lookup. Confirmation passes only for the boolean true; 1
  // and "true" do not count.
  const OutcomeCase cases[] = {
      {"no confirmation", {{"id", "nobody"}}, "CONFIRM_REQUIRED"},
      {"confirmed 1", {{"confirmed", 1}, {"id", "nobody"}}, "CONFIRM_REQUIRED"},
      {"confirmed as text", {{"confirmed", "true"}, {"id", "nobody"}}, "CONFIRM_REQUIRED"},
      {"no id", {{"confirmed", true}}, "INVALID_INPUT"},
      {"unknown id", {{"confirmed", true}, {"id", "nobody"}}, "NOT_FOUND"},
  };
  expect_outcomes("products.delete", cases);
}

TEST_F(ProductDeleteTest, RefusesProductsWithHistory) {
  const std::string warehouse = create_warehouse("W1");
  const std::string moved = create_product("MOVED");
  // These two movements net to zero, so the stock ends where it started, but the movement rows
  // alone still count as history.
  post_movement(moved, warehouse, 1000);
  post_movement(moved, warehouse, -1000);
  const std::string counted = create_product("COUNTED");
  const std::string inventory = "inv-1";
  // The inventory is inserted directly so that COUNTED has an inventory line without any movement.
  rows(
      "INSERT INTO inventories(id,reference,warehouse_id,date,snapshot_sequence,operator_id) "
      "VALUES(?1,'INV-TEST',?2,'2026-01-01',0,?3)",
      {inventory, warehouse, admin_id_});
  rows("INSERT INTO inventory_lines(inventory_id,product_id,expected) VALUES(?1,?2,0)", {inventory, counted});

  for (const std::string& id : {moved, counted}) {
    SCOPED_TRACE(id);
    EXPECT_EQ(outcome("products.delete", {{"confirmed", true}, {"id", id}}), "PRODUCT_HAS_HISTORY");
    // A refused delete must leave the product row in place.
    EXPECT_EQ(rows("SELECT id FROM products WHERE id=?1", {id}).size(), 1u);
  }
}

TEST_F(ProductDeleteTest, DeletesAProductWithoutHistoryOnce) {
  const std::string warehouse = create_warehouse("W1");
  const std::string product = create_product("P1");
  // A balance row at 0 is removed with the product rather than blocking it.
  rows("INSERT INTO balances(product_id,warehouse_id,quantity) VALUES(?1,?2,0)", {product, warehouse});

  EXPECT_EQ(outcome("products.delete", {{"confirmed", true}, {"id", product}}), "ok");
  auto listed = call("catalog.list", {{"entity", "products"}});
  ASSERT_TRUE(listed.has_value()) << listed.error();
  EXPECT_TRUE(listed->empty());
  EXPECT_TRUE(rows("SELECT * FROM balances").empty());
  EXPECT_EQ(count_audit("PRODUCT_DELETED", product), 1);
  // A second delete of the same id finds nothing, and the audit count of 1 above shows that the
  // first delete logged exactly once.
  EXPECT_EQ(outcome("products.delete", {{"confirmed", true}, {"id", product}}), "NOT_FOUND");
}

}  // namespace
}  // namespace depot::testing
