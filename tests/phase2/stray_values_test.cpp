// A live file in which another tool stored a value of the wrong class (a REAL
// price, a BLOB name, a REAL count) still opens: the user keeps every record
// that does not read the value, can back up and can restore. What reads the
// value answers STORAGE_ERROR, or shows it as the row mapping does (a BLOB as
// null); nothing answers a page that lacks rows its total counts, and nothing
// computes with the value as if it were another.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include "phase2/phase2_fixture.hpp"
#include "lib/startup.hpp"

namespace depot::testing {
namespace {

namespace fs = std::filesystem;

class StrayValues : public Phase2Test {
 protected:
  void SetUp() override {
    Phase2Test::SetUp();
    warehouse = add_warehouse("Central");
    alpha = add_product("Alpha", {{"purchase_price", 200}});
    bravo = add_product("Bravo", {{"purchase_price", 300}});
    charlie = add_product("Charlie");
    post("entry", warehouse, {{alpha, 5000}, {bravo, 5000}, {charlie, 5000}}, "2025-03-01");
    auto inventory = admin_call("inventory.create", {{"warehouse_id", warehouse}, {"date", "2025-03-02"}});
    ASSERT_TRUE(inventory) << inventory.error();
    inventory_id = (*inventory)["id"].get<std::string>();
    ASSERT_TRUE(admin_call("inventory.count", {{"id", inventory_id},
                                               {"lines", {{{"product_id", alpha}, {"counted", 4000}},
                                                          {{"product_id", bravo}, {"counted", 5000}},
                                                          {{"product_id", charlie}, {"counted", 5000}}}}}));
    clean_backup = folder / "clean.db";
    ASSERT_TRUE(admin_call("backup.create", {{"path", clean_backup.string()}}));
  }

  // Closes the program, lets another tool change the file, starts again.
  void restart_after(const std::string& sql) {
    state.reset();
    {
      auto raw = database::Connection::open((folder / "data" / "stock.db").string(), SQLITE_OPEN_READWRITE);
      ASSERT_TRUE(raw);
      auto changed = raw->exec(sql);
      ASSERT_TRUE(changed) << changed.error().message;
    }
    auto reopened = open_app_state(folder / "data");
    ASSERT_TRUE(reopened) << reopened.error();
    state = std::move(*reopened);
    state->clock = [this] { return now; };
    admin = sign_in("admin", kAdminPassword);
  }

  std::string warehouse, alpha, bravo, charlie, inventory_id;
  fs::path clean_backup;
};

TEST_F(StrayValues, OpenAndAreRefusedOnlyWhereTheyAreRead) {
  ASSERT_NO_FATAL_FAILURE(restart_after("UPDATE products SET purchase_price=1.5 WHERE id='" + bravo +
                                        "'; UPDATE products SET name=x'00ff43' WHERE id='" + charlie +
                                        "'; UPDATE inventory_lines SET counted=4000.5 WHERE product_id='" + alpha +
                                        "'"));
  struct Case {
    const char* what;
    std::string operation;
    Json args;
    const char* code;  // empty: answers
  };
  const Case cases[] = {
      {"catalogue list", "catalog.list", {{"entity", "products"}}, "STORAGE_ERROR"},
      {"product search", "products.search", Json::object(), "STORAGE_ERROR"},
      {"product search without it", "products.search", {{"search", "Alpha"}}, ""},
      {"detail of the REAL price", "products.detail", {{"id", bravo}}, "STORAGE_ERROR"},
      {"detail of a clean product", "products.detail", {{"id", alpha}}, ""},
      {"stock report", "commercial.stock", Json::object(), "STORAGE_ERROR"},
      {"printed stock report", "commercial.stock", {{"limit", 2000}, {"for_print", true}}, "STORAGE_ERROR"},
      {"stock of the BLOB name", "commercial.stock", {{"search", "SKU-Charlie"}}, "STORAGE_ERROR"},
      {"stock of a clean product", "commercial.stock", {{"product_id", alpha}}, ""},
      {"dashboard", "dashboard", Json::object(), "STORAGE_ERROR"},
      {"ledger", "commercial.ledger", Json::object(), ""},
      {"documents", "commercial.documents", Json::object(), ""},
      {"catalogue export", "products.export", Json::object(), "STORAGE_ERROR"},
      {"inventory lines", "inventory.lines", {{"id", inventory_id}}, "STORAGE_ERROR"},
      {"inventory validation", "inventory.validate", {{"id", inventory_id}}, "STORAGE_ERROR"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto reply = admin_call(c.operation, c.args);
    EXPECT_EQ(reply ? "" : reply.error(), std::string(c.code));
    if (!reply || !reply->is_object() || !reply->contains("total")) continue;
    // A first page holds every row its total counts, up to its size.
    const auto total = (*reply)["total"].get<std::size_t>();
    EXPECT_EQ((*reply)["rows"].size(), std::min<std::size_t>(total, 50));
  }
  const Json ledger = *admin_call("commercial.ledger", {{"product_id", charlie}});
  ASSERT_EQ(ledger["rows"].size(), 1u);
  EXPECT_EQ(ledger["rows"][0]["product"], nullptr);
  EXPECT_EQ(admin_call("commercial.ledger", {{"product_id", alpha}})->at("total"), 1) << "nothing was validated";

  // The file itself is no backup to restore, but it can be saved, and a
  // sound backup replaces it.
  const fs::path copy = folder / "copy.db";
  ASSERT_TRUE(admin_call("backup.create", {{"path", copy.string()}}));
  EXPECT_EQ(error_of("backup.inspect", {{"path", copy.string()}}, admin), "INVALID_BACKUP");
  EXPECT_EQ(error_of("backup.restore", {{"path", copy.string()}}, admin), "INVALID_BACKUP");
  auto restored = admin_call("backup.restore", {{"path", clean_backup.string()}});
  ASSERT_TRUE(restored) << restored.error();
  admin = sign_in("admin", kAdminPassword);
  EXPECT_TRUE(admin_call("commercial.stock", Json::object()));
  EXPECT_TRUE(admin_call("dashboard", Json::object()));
}

// A new inventory copies the warehouse's balances as its expected counts: a
// REAL balance is refused before anything is written, where it would have
// made an inventory that can never be read or validated.
TEST_F(StrayValues, AnInventoryIsNotMadeFromAStrayBalance) {
  // Written by another tool while the program runs (the start-up check
  // would have refused it); a whole REAL such as 5000.0 is copied as the
  // integer it equals.
  {
    auto raw = database::Connection::open((folder / "data" / "stock.db").string(), SQLITE_OPEN_READWRITE);
    ASSERT_TRUE(raw);
    ASSERT_TRUE(raw->exec("UPDATE balances SET quantity=5000.5 WHERE product_id='" + alpha +
                          "'; UPDATE balances SET quantity=5000.0 WHERE product_id='" + bravo + "'"));
  }
  const auto inventories = [&] { return admin_call("inventory.list", Json::object())->size(); };
  const std::size_t before = inventories();
  struct Case {
    const char* what;
    Json scope;
    const char* code;  // empty: created
  };
  const Case cases[] = {
      {"the whole warehouse", Json::object(), "STORAGE_ERROR"},
      {"the stray product alone", {{"product_id", alpha}}, "STORAGE_ERROR"},
      {"a clean product", {{"product_id", bravo}}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Json args = c.scope;
    args["warehouse_id"] = warehouse;
    args["date"] = "2025-03-03";
    auto created = admin_call("inventory.create", args);
    EXPECT_EQ(created ? "" : created.error(), std::string(c.code));
    if (created) {
      EXPECT_TRUE(admin_call("inventory.lines", {{"id", (*created)["id"]}}));
    }
  }
  EXPECT_EQ(inventories(), before + 1) << "only the clean product's inventory was made";
}

}  // namespace
}  // namespace depot::testing
