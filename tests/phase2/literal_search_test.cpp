// "Contains" filters match the user's text as written: %, _ and the
// backslash are ordinary characters, never wildcards or escapes. Each search
// text has a decoy that a wildcard or a dropped backslash would also match.
// They ignore letter case for every letter, not only the ASCII ones:
// products, stock report, ledger (products, references and operators) and
// documents. Codes that must be unique keep their own rules.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "phase2/phase2_fixture.hpp"

namespace depot::testing {
namespace {

using Names = std::set<std::string>;

class ContainsSearch : public Phase2Test {
 protected:
  Json reply(std::string_view operation, Json args) {
    auto result = admin_call(operation, args);
    EXPECT_TRUE(result) << operation << " " << args.dump() << ": " << result.error();
    return result ? *result : Json();
  }
  static Names names(const Json& rows, const char* key) {
    Names found;
    for (const auto& row : rows) found.insert(row[key].get<std::string>());
    return found;
  }
};

class LiteralSearch : public ContainsSearch {
 protected:
  void SetUp() override {
    Phase2Test::SetUp();
    warehouse = add_warehouse("Main");
    const std::pair<const char*, const char*> products[] = {
        {"Cable_1", "K-1"},      {"Cable-1", "K-2"},   {"Discount 10%", "K-3"}, {"Widget x100", "K-4"},
        {"Path a\\b", "K-5"},    {"Path ab", "K-6"},   {"Plain", "K_7"},
    };
    for (const auto& [name, sku] : products) {
      const std::string id = add_product(name, {{"sku", sku}});
      post("entry", warehouse, {{id, 1000}}, "2025-03-01");
    }
    // Documents of operators whose names and reasons hold the same texts,
    // written directly: the operators never sign in.
    const std::string item = add_product("Item", {{"sku", "ITEM"}});
    const char* texts[] = {"Ops_1", "Ops-1", "Ops 10%", "Ops x100", "Ops a\\b", "Ops ab"};
    for (int i = 0; i < 6; ++i) {
      const std::string n = std::to_string(i);
      exec("INSERT INTO users(id,username,name,password_hash,role_id) VALUES('op-" + n + "','u" + n + "','" +
           texts[i] + "','-','operator')");
      exec("INSERT INTO documents(id,reference,kind,reason,date,warehouse_id,operator_id) VALUES('doc-" + n +
           "','REF-" + n + "','entry','" + texts[i] + "','2025-03-02','" + warehouse + "','op-" + n + "')");
      exec("INSERT INTO movements(id,document_id,product_id,warehouse_id,kind,quantity,before_quantity,"
           "after_quantity) VALUES('mov-" + n + "','doc-" + n + "','" + item + "','" + warehouse + "','entry',1000," +
           std::to_string(1000 * i) + "," + std::to_string(1000 * (i + 1)) + ")");
    }
  }

  std::string warehouse;
};

TEST_F(LiteralSearch, EveryContainsFilterMatchesTheTextAsWritten) {
  struct Case {
    std::string text;
    Names products;   // by name or SKU
    Names documents;  // by reason, and in the ledger by operator name
  };
  const Case cases[] = {
      {"_", {"Cable_1", "Plain"}, {"Ops_1"}},
      {"%", {"Discount 10%"}, {"Ops 10%"}},
      {"0%", {"Discount 10%"}, {"Ops 10%"}},
      {"a\\b", {"Path a\\b"}, {"Ops a\\b"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(names(reply("products.search", {{"search", c.text}}), "name"), c.products);
    EXPECT_EQ(names(reply("commercial.stock", {{"search", c.text}})["rows"], "name"), c.products);
    EXPECT_EQ(names(reply("commercial.ledger", {{"search", c.text}})["rows"], "product"), c.products);
    EXPECT_EQ(names(reply("commercial.documents", {{"search", c.text}}), "reason"), c.documents);
    EXPECT_EQ(names(reply("commercial.ledger", {{"operator_id", c.text}})["rows"], "operator"), c.documents);
    EXPECT_EQ(reply("commercial.ledger", {{"reference", c.text}})["total"], 0);
  }
}

class FoldedSearch : public ContainsSearch {
 protected:
  void SetUp() override {
    Phase2Test::SetUp();
    warehouse = add_warehouse("Central");
    const std::pair<const char*, const char*> products[] = {
        {"Éclair au café", "ÉCL-1"}, {"Thé à la menthe", "THE-2"}, {"Straße Ölfarbe", "OEL-3"},
        {"ΣΟΦΙΑ Ελιές", "OLI-4"},    {"Plain", "PLN-5"},
    };
    for (const auto& [name, sku] : products) {
      const std::string id = add_product(name, {{"sku", sku}});
      post("entry", warehouse, {{id, 1000}}, "2025-03-01", {{"reason", std::string("Réception ") + name}});
    }
    exec("UPDATE users SET name='Émilie Ouardi' WHERE username='admin'");
  }

  std::string warehouse;
};

TEST_F(FoldedSearch, EveryContainsSearchIgnoresLetterCase) {
  struct Case {
    std::string text;
    Names products;  // by name or SKU; documents by their reason "Réception <name>"
  };
  const Case cases[] = {
      {"éclair", {"Éclair au café"}},
      {"THÉ", {"Thé à la menthe"}},
      {"ÉCLAIR AU CAFÉ", {"Éclair au café"}},
      {"strasse", {"Straße Ölfarbe"}},  // ß folds to ss
      {"ölFARBE", {"Straße Ölfarbe"}},
      {"σοφια", {"ΣΟΦΙΑ Ελιές"}},       // final and medial sigma alike
      {"ΕΛΙΈΣ", {"ΣΟΦΙΑ Ελιές"}},
      {"eclair", {}},                   // é is not e: accents still count
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(names(reply("products.search", {{"search", c.text}}), "name"), c.products);
    EXPECT_EQ(names(reply("commercial.stock", {{"search", c.text}})["rows"], "name"), c.products);
    EXPECT_EQ(names(reply("commercial.ledger", {{"search", c.text}})["rows"], "product"), c.products);
    Names reasons;
    for (const auto& name : c.products) reasons.insert("Réception " + name);
    EXPECT_EQ(names(reply("commercial.documents", {{"search", c.text}}), "reason"), reasons);
  }
  // SKUs, references and operator names are searched the same way.
  EXPECT_EQ(names(reply("products.search", {{"search", "écl-1"}}), "name"), Names{"Éclair au café"});
  EXPECT_EQ(names(reply("commercial.stock", {{"search", "écl-1"}})["rows"], "name"), Names{"Éclair au café"});
  EXPECT_EQ(reply("commercial.ledger", {{"operator_id", "ÉMILIE"}})["total"], 5);
  EXPECT_EQ(reply("commercial.ledger", {{"reference", "ent-2025"}})["total"], 5);
}

TEST_F(FoldedSearch, UniqueCodesKeepTheirOwnComparison) {
  // SKUs stay unique without regard to ASCII case only: "écl-1" is not "ÉCL-1".
  EXPECT_EQ(error_of("catalog.save", {{"entity", "products"},
                                      {"record", {{"sku", "écl-1"}, {"name", "Autre"}, {"unit_id", "piece"}}}},
                     admin),
            "");
  EXPECT_EQ(error_of("catalog.save", {{"entity", "products"},
                                      {"record", {{"sku", "pln-5"}, {"name", "Autre"}, {"unit_id", "piece"}}}},
                     admin),
            "DUPLICATE_REFERENCE");
}

}  // namespace
}  // namespace depot::testing
