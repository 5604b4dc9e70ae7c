/*
 * Tests commercial.reverse, commercial.document and commercial.documents on the StockToolsTest
 * fixture. SetUp makes two products and a supplier. The helpers wrap each call and report
 * failures. `written` folds the row counts, the reference counters and total stock into one
 * number, so tests compare it before and after refused calls to show nothing was written.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "phase2/stock_tools_fixture.hpp"

namespace depot::testing {
namespace {

class Documents : public StockToolsTest {
 protected:
  // Returning on a fatal failure in the base SetUp avoids building products on a fixture that was
  // never set up.
  void SetUp() override {
    StockToolsTest::SetUp();
    if (HasFatalFailure()) return;
    hammer = product("HAM-1");
    anvil = product("ANV-1");
    supplier = save("suppliers", {{"name", "Atlas Outils"}});
  }

  // Fills in valid confirmed arguments; `extra` overrides any of them.
  Json reverse(const std::string& id, Json extra = Json::object()) {
    Json args = {{"confirmed", true}, {"id", id}, {"reason", "Erreur de saisie"}, {"date", "2025-04-02"}};
    args.update(extra);
    auto result = admin("commercial.reverse", std::move(args));
    EXPECT_TRUE(result) << result.error();
    return result ? *result : Json();
  }
  std::string reverse_error(const std::string& id) {
    return admin_error("commercial.reverse",
                       {{"confirmed", true}, {"id", id}, {"reason", "r"}, {"date", "2025-04-02"}});
  }
  Json detail(const std::string& id) {
    auto result = admin("commercial.document", {{"id", id}});
    EXPECT_TRUE(result) << result.error();
    return result ? *result : Json();
  }
  Json list(Json args = Json::object()) {
    auto result = admin("commercial.documents", std::move(args));
    EXPECT_TRUE(result) << result.error();
    return result ? *result : Json::array();
  }
  // Everything a reversal writes, the reference counters included.
  std::int64_t written() {
    return count(
        "SELECT (SELECT count(*) FROM documents)+(SELECT count(*) FROM movements)+(SELECT count(*) FROM reversals)+"
        "(SELECT count(*) FROM audit_logs)+(SELECT COALESCE(sum(next),0) FROM document_sequences)+"
        "(SELECT sum(quantity) FROM balances)");
  }

  std::string hammer, anvil, supplier;
};

// The reversal lists the original lines newest first (the anvil line before the hammer line) with
// negated quantities and the same unit cost. It stores the trimmed reason, takes the first
// adjustment reference, links both documents, and marks the original cancelled.
TEST_F(Documents, ReversalNegatesTheLinesNewestFirstAndCancelsTheOriginal) {
  Json lines = {{{"product_id", hammer}, {"quantity", 10000}, {"unit_cost", 2500}},
                {{"product_id", anvil}, {"quantity", 5000}}};
  const Json entry = post("entry", main, {}, {{"lines", lines}});
  const std::string entry_id = entry["id"];

  const Json reversal = reverse(entry_id, {{"reason", "  Erreur de saisie \n"}});
  EXPECT_EQ(reversal["reference"], "AJU-2025-000001");
  EXPECT_FALSE(reversal.contains("replayed"));
  const std::string reversal_id = reversal["id"];
  EXPECT_EQ(balance(hammer, main), 0);
  EXPECT_EQ(balance(anvil, main), 0);
  EXPECT_EQ(count("SELECT count(*) FROM audit_logs WHERE action='STOCK_REVERSED' AND entity_id='" + entry_id + "'"),
            1);

  const Json document = detail(reversal_id);
  const Json& header = document["header"];
  EXPECT_EQ(header["kind"], "adjustment");
  EXPECT_EQ(header["reason"], "Erreur de saisie");
  EXPECT_EQ(header["date"], "2025-04-02");
  EXPECT_EQ(header["notes"], "Reversal: " + entry["reference"].get<std::string>());
  EXPECT_EQ(header["warehouse"], "MAIN");
  EXPECT_EQ(header["operator"], "Chef de dépôt");
  EXPECT_EQ(header["status"], "validated");
  EXPECT_EQ(header["external_reference"], "");
  for (const char* empty : {"destination_id", "supplier_id", "client_id", "destination", "supplier", "client"}) {
    EXPECT_TRUE(header[empty].is_null()) << empty;
  }
  ASSERT_EQ(document["lines"].size(), 2u);
  EXPECT_EQ(document["lines"][0]["sku"], "ANV-1");
  EXPECT_EQ(document["lines"][0]["quantity"], -5000);
  EXPECT_TRUE(document["lines"][0]["unit_cost"].is_null());
  EXPECT_EQ(document["lines"][1]["sku"], "HAM-1");
  EXPECT_EQ(document["lines"][1]["quantity"], -10000);
  EXPECT_EQ(document["lines"][1]["unit_cost"], 2500);
  EXPECT_EQ(document["lines"][1]["kind"], "adjustment");
  EXPECT_EQ(document["lines"][1]["before_quantity"], 10000);
  EXPECT_EQ(document["lines"][1]["after_quantity"], 0);
  EXPECT_EQ(document["related"], Json::array({{{"id", entry_id}, {"reference", entry["reference"]}}}));

  const Json original = detail(entry_id);
  EXPECT_EQ(original["header"]["status"], "cancelled");
  EXPECT_EQ(original["related"], Json::array({{{"id", reversal_id}, {"reference", "AJU-2025-000001"}}}));
  const Json listed = list();
  ASSERT_EQ(listed.size(), 2u);
  EXPECT_EQ(listed[0]["id"], reversal_id);
  EXPECT_EQ(listed[0]["status"], "validated");
  EXPECT_EQ(listed[1]["id"], entry_id);
  EXPECT_EQ(listed[1]["status"], "cancelled");
}

// Annex holds 3000-1000 = 2000 after the exit, too little to take back 3000, so the reversal fails
// before touching Main. Once Annex is back to 3000, the Annex line comes first and Main returns to
// 8000.
TEST_F(Documents, TransferReversalTakesTheQuantityBackFromTheDestinationFirst) {
  post("entry", main, {{hammer, 8000}});
  const std::string transfer = post("transfer", main, {{hammer, 3000}}, {{"destination_id", annex}})["id"];
  post("exit", annex, {{hammer, 1000}});
  const std::int64_t before = written();
  EXPECT_EQ(reverse_error(transfer), "NEGATIVE_STOCK");
  EXPECT_EQ(written(), before);

  post("entry", annex, {{hammer, 1000}});
  const Json lines = detail(reverse(transfer)["id"])["lines"];
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0]["warehouse"], "ANNEX");
  EXPECT_EQ(lines[0]["quantity"], -3000);
  EXPECT_EQ(lines[1]["warehouse"], "MAIN");
  EXPECT_EQ(lines[1]["quantity"], 3000);
  EXPECT_EQ(balance(hammer, main), 8000);
  EXPECT_EQ(balance(hammer, annex), 0);
}

// Reversing sold_from would remove 10000 from 6000. Reversing `emptied` would return stock to a
// product archived through products.bulk. INV-DOC is inserted directly as an inventory document.
TEST_F(Documents, RefusedReversalsWriteNothing) {
  const std::string sold_from = post("entry", main, {{hammer, 10000}})["id"];
  post("exit", main, {{hammer, 4000}});
  post("entry", main, {{anvil, 2000}});
  const std::string emptied = post("exit", main, {{anvil, 2000}})["id"];
  ASSERT_EQ(admin_error("products.bulk", {{"confirmed", true}, {"ids", {anvil}}, {"field", "active"}, {"value", 0}}),
            "");
  exec("INSERT INTO documents(id,reference,kind,reason,date,warehouse_id,operator_id) "
       "SELECT 'INV-DOC','INV-2025-000001','inventory','count','2025-03-20','" + main + "',id FROM users");

  struct Case {
    const char* what;
    std::string id;
    const char* error;
  };
  const std::vector<Case> cases = {
      {"an entry partly sold since", sold_from, "NEGATIVE_STOCK"},
      {"an exit of a product archived since", emptied, "INACTIVE_REFERENCE"},
      {"an inventory document", "INV-DOC", "INVALID_REVERSAL"},
      {"an unknown id", "no-such-document", "NOT_FOUND"},
  };
  const std::int64_t before = written();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(reverse_error(c.id), c.error);
    EXPECT_EQ(written(), before);
  }
  // The numbers the failures took were given back.
  EXPECT_EQ(reverse(post("entry", annex, {{hammer, 1}})["id"])["reference"], "AJU-2025-000001");
}

// A repeat reversal answers with the first reversal's id and "replayed" and writes nothing, and a
// reversal document itself cannot be reversed.
TEST_F(Documents, ASecondReversalReplaysTheFirstAndAReversalCannotBeReversed) {
  const std::string entry = post("entry", main, {{hammer, 1000}})["id"];
  const std::string reversal = reverse(entry)["id"];
  const std::int64_t before = written();

  EXPECT_EQ(reverse(entry), (Json{{"id", reversal}, {"replayed", true}}));
  EXPECT_EQ(reverse_error(reversal), "INVALID_REVERSAL");
  EXPECT_EQ(written(), before);
}

// Confirmation is checked before anything else: an array, or a lone "true" string, gives
// CONFIRM_REQUIRED even with the other keys missing. An empty date is INVALID_INPUT, while a
// non-existent or non-canonical date is INVALID_DATE.
TEST_F(Documents, ReversalArgumentsAreCheckedBeforeAnyWork) {
  const std::string entry = post("entry", main, {{hammer, 1000}})["id"];
  const Json valid = {{"confirmed", true}, {"id", entry}, {"reason", "r"}, {"date", "2025-04-02"}};
  auto with = [&](const char* key, Json value) {
    Json args = valid;
    args[key] = std::move(value);
    return args;
  };
  auto without = [&](const char* key) {
    Json args = valid;
    args.erase(key);
    return args;
  };
  struct Case {
    const char* what;
    Json args;
    const char* error;
  };
  const std::vector<Case> cases = {
      {"confirmed missing", without("confirmed"), "CONFIRM_REQUIRED"},
      {"confirmed 1", with("confirmed", 1), "CONFIRM_REQUIRED"},
      {"confirmed \"true\" with nothing else", Json{{"confirmed", "true"}}, "CONFIRM_REQUIRED"},
      {"arguments as an array", Json::array({true}), "CONFIRM_REQUIRED"},
      {"no id", without("id"), "INVALID_INPUT"},
      {"reason of blanks", with("reason", " \t "), "INVALID_INPUT"},
      {"reason not text", with("reason", 5), "INVALID_INPUT"},
      {"reason of 2001 bytes", with("reason", std::string(2001, 'r')), "INVALID_INPUT"},
      {"empty date", with("date", ""), "INVALID_INPUT"},
      {"impossible date", with("date", "2025-02-30"), "INVALID_DATE"},
      {"date not in canonical form", with("date", "2025-4-2"), "INVALID_DATE"},
  };
  const std::int64_t before = written();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(admin_error("commercial.reverse", c.args), c.error);
  }
  EXPECT_EQ(written(), before);
}

// The search matches references and reasons without regard to case and is not trimmed; a non-text
// search is ignored. Entries and exits are numbered separately, so the third document is
// ENT-2025-000002. A limit of 0 still returns one row.
TEST_F(Documents, ListSearchesReferenceAndReasonNewestFirstAndPages) {
  const std::string first = post("entry", main, {{hammer, 5000}}, {{"reason", "Arrivage Casablanca"}})["id"];
  const std::string second = post("exit", main, {{hammer, 1000}}, {{"reason", "Vente comptoir"}})["id"];
  const std::string third = post("entry", annex, {{anvil, 1000}}, {{"reason", "Retour"}})["id"];
  auto ids = [](const Json& rows) {
    std::vector<std::string> found;
    for (const Json& row : rows) found.push_back(row["id"]);
    return found;
  };
  struct Case {
    const char* what;
    Json args;
    std::vector<std::string> expected;
  };
  const std::vector<Case> cases = {
      {"no search lists everything newest first", Json::object(), {third, second, first}},
      {"lower-case search finds upper-case references", {{"search", "ent-2025"}}, {third, first}},
      {"the reason is searched too", {{"search", "COMPTOIR"}}, {second}},
      {"a search that is not text is no search", {{"search", 7}}, {third, second, first}},
      {"the search is not trimmed", {{"search", " Retour"}}, {}},
      {"a page of one after the first row", {{"limit", 1}, {"offset", 1}}, {second}},
      {"limit 0 still gives one row", {{"limit", 0}}, {third}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(ids(list(c.args)), c.expected);
  }
  const Json row = list({{"limit", 1}})[0];
  EXPECT_EQ(row["warehouse"], "ANNEX");
  EXPECT_EQ(row["status"], "validated");
  EXPECT_EQ(row["reference"], "ENT-2025-000002");
  EXPECT_TRUE(row.contains("operator_id") && row.contains("created_at") && row.contains("notes"));
}

// The letterhead is every settings row as key and value pairs, so its size equals the settings
// count. The supplier id is resolved to its name, while unused parties are null.
TEST_F(Documents, DetailNamesTheRelatedRecordsAndCarriesTheLetterhead) {
  exec("UPDATE settings SET value='Korvel SARL' WHERE key='company'");
  const std::string entry = post("entry", main, {{hammer, 1000}},
                                 {{"supplier_id", supplier}, {"external_reference", "BL-778"}})["id"];
  const Json document = detail(entry);
  const Json& header = document["header"];
  EXPECT_EQ(header["supplier"], "Atlas Outils");
  EXPECT_EQ(header["external_reference"], "BL-778");
  EXPECT_TRUE(header["destination"].is_null());
  EXPECT_TRUE(header["client"].is_null());
  EXPECT_EQ(header["status"], "validated");
  ASSERT_EQ(document["lines"].size(), 1u);
  EXPECT_EQ(document["lines"][0]["unit"], "Pièce");
  EXPECT_EQ(document["lines"][0]["name"], "HAM-1");
  EXPECT_EQ(document["related"], Json::array());
  EXPECT_EQ(document["company"].size(), static_cast<std::size_t>(count("SELECT count(*) FROM settings")));
  EXPECT_NE(std::ranges::find(document["company"], Json{{"key", "company"}, {"value", "Korvel SARL"}}),
            document["company"].end());

  EXPECT_EQ(admin_error("commercial.document", {{"id", "no-such-document"}}), "NOT_FOUND");
  // An id of blanks is refused as input before any lookup, unlike an unknown id, which gives
  // NOT_FOUND.
  EXPECT_EQ(admin_error("commercial.document", {{"id", "   "}}), "INVALID_INPUT");
}

}  // namespace
}  // namespace depot::testing
