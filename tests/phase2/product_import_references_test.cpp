// How a product import row's "Unité" and "Catégorie" cells find their
// records: a unit's code before any unit's name, and a matched product's own
// unit and category even when they are archived, so an exported catalogue
// comes back as it left.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "phase2/phase2_fixture.hpp"
#include "phase2/product_import_files.hpp"

namespace depot::testing {
namespace {

// Two units where one's code is the other's name: "Bobine" (code "bb") and
// "BB" (code "rl"); the categories "Outils" and "Câbles".
class ProductImportReferences : public Phase2Test {
 protected:
  void SetUp() override {
    Phase2Test::SetUp();
    bobine = save("units", {{"name", "Bobine"}, {"code", "bb"}});
    rouleau = save("units", {{"name", "BB"}, {"code", "rl"}});
    outils = save("categories", {{"name", "Outils"}});
    cables = save("categories", {{"name", "Câbles"}});
  }

  Json preview(const std::vector<std::string>& rows, const std::string& policy) {
    auto reply = admin_call("products.preview", {{"csv", product_import_csv(rows)}, {"policy", policy}});
    EXPECT_TRUE(reply) << reply.error();
    return reply ? (*reply)["rows"] : Json::array();
  }

  std::string bobine, rouleau, outils, cables;
};

// What a row's verdict says: its action, and the unit and category it would
// write, or the code it is refused with.
std::string verdict_of(const Json& row) {
  if (row["action"] == "reject") return "reject " + row["error"].get<std::string>();
  const Json& category = row["record"]["category_id"];
  return row["action"].get<std::string>() + " " + row["record"]["unit_id"].get<std::string>() + " " +
         (category.is_null() ? "-" : category.get<std::string>());
}

TEST_F(ProductImportReferences, AUnitCodeComesBeforeAUnitName) {
  const std::vector<std::string> rows{"N1;;Un;;bb;1;1;0;0;1;", "N2;;Deux;;BB;1;1;0;0;1;",
                                      "N3;;Trois;;Bobine;1;1;0;0;1;", "N4;;Quatre;;rl;1;1;0;0;1;",
                                      "N5;;Cinq;;bobine;1;1;0;0;1;"};
  std::vector<std::string> verdicts;
  for (const Json& row : preview(rows, "skip")) verdicts.push_back(verdict_of(row));
  EXPECT_EQ(verdicts, (std::vector<std::string>{"create " + bobine + " -", "create " + bobine + " -",
                                                "create " + bobine + " -", "create " + rouleau + " -",
                                                "create " + bobine + " -"}));

  // Once "Bobine" is archived, its code still names it: a new product is
  // refused rather than put in the unit whose name the code spells.
  archive("units", bobine);
  verdicts.clear();
  for (const Json& row : preview(rows, "skip")) verdicts.push_back(verdict_of(row));
  EXPECT_EQ(verdicts, (std::vector<std::string>{"reject INVALID_UNIT", "reject INVALID_UNIT", "reject INVALID_UNIT",
                                                "create " + rouleau + " -", "reject INVALID_UNIT"}));
}

// A matched product keeps its own archived unit and category under every
// policy; another product may not take them, and a new product neither.
TEST_F(ProductImportReferences, AProductKeepsItsOwnArchivedUnitAndCategory) {
  const std::string cable = add_product("Cable", {{"sku", "CABLE"}, {"unit_id", bobine}, {"category_id", cables}});
  add_product("Vis", {{"sku", "VIS"}, {"category_id", outils}});
  archive("products", cable);
  archive("units", bobine);
  archive("categories", cables);

  const std::vector<std::string> rows{"CABLE;;Cable;Câbles;bb;1;1;0;0;0;", "CABLE-2;;Cable;Câbles;pc;1;1;0;0;1;",
                                      "VIS;;Vis;Câbles;pc;1;1;0;0;1;", "VIS-2;;Vis;;bb;1;1;0;0;1;"};
  for (const std::string policy : {"update", "skip", "new"}) {
    SCOPED_TRACE(policy);
    std::vector<std::string> verdicts;
    for (const Json& row : preview(rows, policy)) verdicts.push_back(verdict_of(row));
    const std::string matched = policy == "update" ? "update" : "skip";
    EXPECT_EQ(verdicts, (std::vector<std::string>{matched + " " + bobine + " " + cables, "reject INVALID_CATEGORY",
                                                  "reject INVALID_CATEGORY", "reject INVALID_UNIT"}));
  }
  // A matched product may not take an archived unit that is not its own.
  EXPECT_EQ(verdict_of(preview({"VIS;;Vis;;bb;1;1;0;0;1;"}, "update")[0]), "reject INVALID_UNIT");
}

// The whole catalogue, archived products in archived units and categories
// included, is exported and imported back under each policy: nothing is
// refused, created or changed.
class ExportedCatalogueRoundTrip : public ProductImportReferences,
                                   public ::testing::WithParamInterface<const char*> {};

TEST_P(ExportedCatalogueRoundTrip, ImportsBackUnchanged) {
  const std::string policy = GetParam();
  const std::string cable = add_product("Cable", {{"sku", "CABLE"}, {"unit_id", bobine}});
  const std::string gaine = add_product("Gaine", {{"sku", "GAINE"}, {"category_id", cables}});
  add_product("Vis", {{"sku", "VIS"}, {"unit_id", rouleau}, {"category_id", outils}});
  archive("products", cable);
  archive("products", gaine);
  archive("units", bobine);
  archive("categories", cables);
  const Json before = stored_products(state->connection);

  auto exported = admin_call("products.export");
  ASSERT_TRUE(exported) << exported.error();
  const std::string csv = (*exported)["csv"];
  ASSERT_NE(csv.find("\"CABLE\";\"\";\"Cable\";\"\";\"bb\";"), std::string::npos) << csv;

  const std::string action = policy == "update" ? "update" : "skip";
  auto previewed = admin_call("products.preview", {{"csv", csv}, {"policy", policy}});
  ASSERT_TRUE(previewed) << previewed.error();
  for (const Json& row : (*previewed)["rows"]) EXPECT_EQ(row["action"], action) << row.dump();

  auto imported = admin_call("products.import", {{"csv", csv}, {"policy", policy}, {"confirmed", true}});
  ASSERT_TRUE(imported) << imported.error();
  EXPECT_EQ((*imported)["errors"], Json::array());
  EXPECT_EQ((*imported)["created"], 0);
  EXPECT_EQ((*imported)[policy == "update" ? "updated" : "skipped"], 3);
  EXPECT_EQ(stored_products(state->connection), before);
}

INSTANTIATE_TEST_SUITE_P(Policies, ExportedCatalogueRoundTrip, ::testing::Values("update", "skip", "new"));

}  // namespace
}  // namespace depot::testing
