// U+0000 in a text the engine would store or search with is refused with
// INVALID_INPUT before anything is written or read: SQLite's case-blind
// comparisons stop at it, so two barcodes differing after it would collide
// and a search starting with it would match every product. In an imported
// file only the row that holds it is rejected.
#include <gtest/gtest.h>

#include "database/single_row.hpp"
#include "phase2/phase2_fixture.hpp"

namespace depot::testing {
namespace {

// The string is built from a length, not from a literal, so it really holds one zero byte and
// keeps it when joined. For example, "761" + kNul + "2" is five characters long.
const std::string kNul(1, '\0');
// Audit rows are counted before and after the refused calls to show that none of them wrote
// anything.
const std::string kAuditRows = "SELECT count(*) FROM audit_logs";

class NulTexts : public Phase2Test {
 protected:
  // The SetUp puts 5000 Vis into Central and opens an inventory there, so the inventory.count case
  // has a real inventory and product to reach.
  void SetUp() override {
    Phase2Test::SetUp();
    warehouse = add_warehouse("Central");
    product = add_product("Vis", {{"barcode", "7611"}});
    post("entry", warehouse, {{product, 5000}}, "2025-03-01");
    auto inventory = admin_call("inventory.create", {{"warehouse_id", warehouse}, {"date", "2025-03-02"}});
    ASSERT_TRUE(inventory) << inventory.error();
    inventory_id = (*inventory)["id"].get<std::string>();
  }

  // This is a valid new product, so each case can fail only on the one field that its changes
  // override.
  Json product_record(Json changes) {
    Json record = {{"sku", "ECROU-1"}, {"name", "Écrou"}, {"unit_id", "piece"}};
    record.update(changes);
    return {{"entity", "products"}, {"record", std::move(record)}};
  }
  // This is a valid entry posting of 1000 Vis, and changes replace one of its fields or add one.
  Json posting(Json changes) {
    Json args = {{"kind", "entry"},
                 {"date", "2025-03-03"},
                 {"warehouse_id", warehouse},
                 {"reason", "Achat"},
                 {"lines", {{{"product_id", product}, {"quantity", 1000}}}}};
    args.update(changes);
    return args;
  }

  std::string warehouse, product, inventory_id;
};

TEST_F(NulTexts, AreRefusedInEveryStoredOrSearchedText) {
  struct Case {
    const char* what;
    std::string operation;
    Json args;
  };
  // The cases cover stored fields (catalog.save, products.bulk, stock.post, inventory) and
  // read-side filters (searches, reports, export). Each case puts a NUL in exactly one field.
  const Case cases[] = {
      {"barcode", "catalog.save", product_record({{"barcode", "761" + kNul + "2"}})},
      {"name", "catalog.save", product_record({{"name", "Écrou" + kNul}})},
      {"notes", "catalog.save", product_record({{"notes", "à voir" + kNul}})},
      {"description", "catalog.save", product_record({{"description", kNul}})},
      {"category", "catalog.save", product_record({{"category_id", kNul + "c"}})},
      {"record id", "catalog.save", product_record({{"id", product + kNul}})},
      {"bulk category", "products.bulk",
       {{"ids", {product}}, {"field", "category_id"}, {"value", kNul}, {"confirmed", true}}},
      {"bulk product id", "products.bulk",
       {{"ids", {product + kNul}}, {"field", "active"}, {"value", 1}, {"confirmed", true}}},
      {"supplier address", "catalog.save",
       {{"entity", "suppliers"}, {"record", {{"name", "Atlas"}, {"address", "Rue 1" + kNul + "bis"}}}}},
      {"posting reason", "stock.post", posting({{"reason", "Achat" + kNul}})},
      {"posting notes", "stock.post", posting({{"notes", kNul}})},
      {"posting external reference", "stock.post", posting({{"external_reference", "BL-1" + kNul}})},
      {"posting reference", "stock.post", posting({{"reference", "ENT-X" + kNul}})},
      {"inventory notes", "inventory.create",
       {{"warehouse_id", warehouse}, {"date", "2025-03-04"}, {"notes", "avant" + kNul}}},
      {"counted line notes", "inventory.count",
       {{"id", inventory_id}, {"lines", {{{"product_id", product}, {"counted", 5000}, {"notes", kNul}}}}}},
      {"product search", "products.search", {{"search", kNul + "ZZZ"}}},
      {"product category filter", "products.search", {{"category_id", kNul}}},
      {"product state filter", "products.search", {{"active", "1" + kNul}}},
      {"product look-up", "products.lookup", {{"search", "761" + kNul}}},
      {"stock search", "commercial.stock", {{"search", kNul + "ZZZ"}}},
      {"stock warehouse filter", "commercial.stock", {{"warehouse_id", warehouse + kNul}}},
      {"stock alert filter", "commercial.stock", {{"alert", "low" + kNul}}},
      {"ledger search", "commercial.ledger", {{"search", kNul}}},
      {"ledger operator filter", "commercial.ledger", {{"operator_id", kNul + "admin"}}},
      {"ledger reference filter", "commercial.ledger", {{"reference", "ENT" + kNul}}},
      {"document search", "commercial.documents", {{"search", kNul + "ZZZ"}}},
      {"inventory report filter", "commercial.report", {{"report", "inventory"}, {"warehouse_id", kNul}}},
      {"export filter", "commercial.export", {{"report", "stock"}, {"search", kNul}}},
  };
  const auto audit_rows = [this] { return database::query_count(state->connection, kAuditRows, {}).value_or(-1); };
  const std::int64_t before = audit_rows();
  for (const Case& c : cases) {
    // SCOPED_TRACE adds the case name to any failure inside this loop pass.
    SCOPED_TRACE(c.what);
    EXPECT_EQ(error_of(c.operation, c.args, admin), "INVALID_INPUT");
  }
  EXPECT_EQ(audit_rows(), before) << "nothing was written";
  // Barcodes that once collided after the NUL are told apart by what stays.
  EXPECT_EQ(error_of("catalog.save", product_record({{"barcode", "7612"}}), admin), "");
}

// Each file has a header and two data rows, and only the second row holds a NUL: in a product's
// notes and in a client's address.
TEST_F(NulTexts, RejectOnlyTheImportedRowThatHoldsThem) {
  const std::string products_csv =
      "SKU;Code-barres;Produit;Catégorie;Unité;Prix d'achat;Prix de vente;Stock minimum;"
      "Seuil de réapprovisionnement;Actif;Notes\r\n"
      "CLOU-1;;Clou;;Pièce;1;2;0;0;1;\r\n"
      "CLOU-2;;Clou long;;Pièce;1;2;0;0;1;à" + kNul + "voir\r\n";
  const std::string clients_csv =
      "Nom;Adresse;Téléphone\r\nClient Un;Rue 1;0522\r\nClient Deux;Rue" + kNul + "2;0523\r\n";
  struct Case {
    const char* what;
    std::string operation;
    std::string csv;
  };
  for (const Case& c : {Case{"products", "products.preview", products_csv},
                        Case{"clients", "clients.preview", clients_csv}}) {
    SCOPED_TRACE(c.what);
    // The preview gives a verdict for each row under policy new, and the call itself still
    // succeeds.
    auto reply = admin_call(c.operation, {{"csv", c.csv}, {"policy", "new"}});
    ASSERT_TRUE(reply) << reply.error();
    const Json& rows = (*reply)["rows"];
    // There are only two entries because the header row gets no verdict.
    ASSERT_EQ(rows.size(), 2u) << rows.dump();
    // The clean first row is still created, so the NUL costs only the row that holds it.
    EXPECT_EQ(rows[0]["action"], "create") << rows.dump();
    EXPECT_EQ(rows[1]["action"], "reject");
    EXPECT_EQ(rows[1]["error"], "INVALID_INPUT");
  }
}

}  // namespace
}  // namespace depot::testing
