/*
 * Checks the stock listings answered by reports.stock, stock.snapshot and stock.movements against
 * four products and three warehouses. The rows cover every active product with every active
 * warehouse, sorted by the byte order of product name and then warehouse name. Each row carries an
 * alert chosen from its quantity and the product's two thresholds, and stock.snapshot answers the
 * same rows. Movement rows join in product, warehouse, document and operator names, newest
 * insertion first, and a single stored REAL value fails a whole listing.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine_fixture.hpp"

namespace depot::testing {
namespace {

// Products "anvil", "Zinc" and "Rope" (active) and "Old" (archived);
// warehouses "Main", "Annex" (active) and "Closed" (archived).
class StockListings : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    set_up_admin();
    admin = sign_in("admin", kAdminPassword);
    exec("INSERT INTO warehouses(id,name,code,active) VALUES('W1','Main','W1',1),('W2','Annex','W2',1),"
         "('W3','Closed','W3',0)");
    // Only P1 has non-zero thresholds, which the alert test relies on.
    exec("INSERT INTO products(id,sku,barcode,name,unit_id,purchase_price,minimum_stock,reorder_threshold,active) "
         "VALUES('P1','SKU1','111','anvil','piece',1999,5000,10000,1),('P2','SKU2',NULL,'Zinc','kg',0,0,0,1),"
         "('P3','SKU3',NULL,'Rope','m',0,0,0,1),('P4','SKU4',NULL,'Old','piece',0,0,0,0)");
  }
  // "product/warehouse" of each row, in the order answered.
  static std::vector<std::string> pairs(const Json& rows) {
    std::vector<std::string> names;
    // Each row must hold text name and warehouse fields, or get throws.
    for (const auto& row : rows) names.push_back(row["name"].get<std::string>() + "/" + row["warehouse"].get<std::string>());
    return names;
  }
  std::string admin;
};

TEST_F(StockListings, EveryActivePairOnceInByteOrderOfTheNames) {
  // These balances hit an active pair (P1 in W2), an archived product (P4) and an archived
  // warehouse (W3); only the first is listed.
  exec("INSERT INTO balances VALUES('P1','W2',1500),('P4','W1',7000),('P2','W3',3000)");
  auto rows = call("reports.stock", {}, admin);
  ASSERT_TRUE(rows) << rows.error();
  // Capital R and Z sort before lower-case a. Three active products times two active warehouses
  // give six rows, with or without a balance.
  EXPECT_EQ(pairs(*rows), (std::vector<std::string>{"Rope/Annex", "Rope/Main", "Zinc/Annex", "Zinc/Main",
                                                    "anvil/Annex", "anvil/Main"}));
  // Row 4 is anvil in Annex. Its 1500 is below the minimum of 5000, so the alert is minimum, and
  // unit carries the unit's display name beside unit_id.
  EXPECT_EQ((*rows)[4], (Json{{"product_id", "P1"},
                              {"sku", "SKU1"},
                              {"barcode", "111"},
                              {"name", "anvil"},
                              {"category_id", nullptr},
                              {"unit_id", "piece"},
                              {"unit", "Pièce"},
                              {"purchase_price", 1999},
                              {"minimum_stock", 5000},
                              {"reorder_threshold", 10000},
                              {"active", 1},
                              {"warehouse_id", "W2"},
                              {"warehouse", "Annex"},
                              {"quantity", 1500},
                              {"alert", "minimum"}}));
  // Rope in Annex has no balance row, so its quantity is 0 and its alert is out.
  EXPECT_EQ((*rows)[0]["quantity"], 0);
  EXPECT_EQ((*rows)[0]["alert"], "out");

  auto snapshot = call("stock.snapshot", {}, admin);
  ASSERT_TRUE(snapshot) << snapshot.error();
  // The snapshot answers exactly the report's rows.
  EXPECT_EQ(*snapshot, *rows);
}

TEST_F(StockListings, AlertIsTheFirstRuleThatApplies) {
  // minimum_stock 5000 and reorder_threshold 10000 thousandths.
  const std::pair<std::int64_t, const char*> cases[] = {
      {0, "out"}, {4000, "minimum"}, {4999, "minimum"}, {5000, "reorder"}, {7000, "reorder"}, {10000, "reorder"},
      {10001, "ok"}, {11000, "ok"},
  };
  for (const auto& [quantity, alert] : cases) {
    // Balances are cleared each round so that only this quantity is listed.
    exec("DELETE FROM balances");
    exec("INSERT INTO balances VALUES('P1','W1'," + std::to_string(quantity) + ")");
    auto rows = call("stock.snapshot", {}, admin);
    ASSERT_TRUE(rows) << rows.error();
    // Index 5 is anvil in Main, the last of the six byte-ordered rows.
    EXPECT_EQ((*rows)[5]["name"], "anvil");
    EXPECT_EQ((*rows)[5]["alert"], alert) << quantity;
  }
}

TEST_F(StockListings, MovementsComeNewestFirstWithTheirNames) {
  // The admin's id comes from auth.me and is needed as the documents' operator_id.
  auto admin_id = call("auth.me", {}, admin);
  ASSERT_TRUE(admin_id);
  const std::string operator_id = (*admin_id)["id"].get<std::string>();
  exec("INSERT INTO documents(id,reference,kind,reason,date,warehouse_id,notes,operator_id) VALUES"
       "('D1','ENT-2025-000001','entry','Achat','2025-03-14','W1','first','" + operator_id + "'),"
       "('D2','SOR-2025-000001','exit','Vente','2025-03-10','W1','','" + operator_id + "')");
  // Inserted in this order; the later one has the earlier time.
  exec("INSERT INTO movements(id,document_id,product_id,warehouse_id,kind,quantity,before_quantity,after_quantity,"
       "unit_cost,created_at) VALUES('M1','D1','P1','W1','entry',2000,0,2000,1999,'2025-03-14 10:00:00')");
  exec("INSERT INTO movements(id,document_id,product_id,warehouse_id,kind,quantity,before_quantity,after_quantity,"
       "unit_cost,created_at) VALUES('M2','D2','P1','W1','exit',-500,2000,1500,NULL,'2025-03-10 10:00:00')");
  auto rows = call("stock.movements", {}, admin);
  ASSERT_TRUE(rows) << rows.error();
  ASSERT_EQ(rows->size(), 2u);
  // M2 is answered first although its time is older. Its null unit_cost stays null, and operator
  // holds the operator's display name rather than the id.
  EXPECT_EQ((*rows)[0], (Json{{"id", "M2"},
                              {"document_id", "D2"},
                              {"product_id", "P1"},
                              {"warehouse_id", "W1"},
                              {"kind", "exit"},
                              {"quantity", -500},
                              {"before_quantity", 2000},
                              {"after_quantity", 1500},
                              {"unit_cost", nullptr},
                              {"created_at", "2025-03-10 10:00:00"},
                              {"sku", "SKU1"},
                              {"product", "anvil"},
                              {"warehouse", "Main"},
                              {"reference", "SOR-2025-000001"},
                              {"reason", "Vente"},
                              {"date", "2025-03-10"},
                              {"notes", ""},
                              {"operator", "Chef de dépôt"}}));
  EXPECT_EQ((*rows)[1]["id"], "M1");
  EXPECT_EQ((*rows)[1]["notes"], "first");
}

TEST_F(StockListings, AStoredRealValueFailsTheWholeListing) {
  // P2 is active, so the REAL value sits in rows both reports read, and each fails as a whole.
  exec("UPDATE products SET purchase_price=1.5 WHERE id='P2'");
  EXPECT_EQ(error_of("reports.stock", {}, admin), "STORAGE_ERROR");
  EXPECT_EQ(error_of("reports.csv", {}, admin), "STORAGE_ERROR");
}

}  // namespace
}  // namespace depot::testing
