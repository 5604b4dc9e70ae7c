/*
 * Exercises the inventory operations end to end through the fixture's call helper.
 * inventory.create snapshots the expected quantity of each selected product in one warehouse.
 * inventory.count records counted quantities on a draft. inventory.validate turns the differences
 * into an inventory document with its movements. The order matters: counts need a draft,
 * validation needs every line counted and no movement newer than the snapshot, and a validated
 * inventory refuses both further operations. Each refusal is checked to leave written() unchanged,
 * and count() and exec() run raw SQL to inspect rows or to plant rows the operations themselves
 * cannot produce.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>

#include "database/single_row.hpp"

#include "stock/stock_fixture.hpp"

namespace depot::testing {
namespace {

// Wraps the three inventory operations these tests repeat; each wrapper forwards to call() and
// keeps no state of its own.
class Inventory : public StockFixture {
 protected:
  // Expects success and returns the new inventory's id. On failure the expectation reports the
  // arguments and the error, and an empty id is returned, so later steps run against an id that
  // matches nothing.
  std::string create(Json args) {
    auto reply = call("inventory.create", args);
    EXPECT_TRUE(reply.has_value()) << args.dump() << ": " << error_of(reply);
    return reply ? (*reply)["id"].get<std::string>() : "";
  }
  // Returns the raw result rather than asserting, because several tests expect a count request to
  // be refused.
  EngineResult count_lines(const std::string& id, Json lines) {
    return call("inventory.count", Json{{"id", id}, {"lines", std::move(lines)}});
  }
  // Dereferences the result unchecked. inventory.lines answers even an unknown id with an empty
  // array, as the CountRefusals test shows.
  Json lines_of(const std::string& id) { return *call("inventory.lines", Json{{"id", id}}); }
};

// Builds one count line; passing nullptr as the quantity sends JSON null, which clears an earlier
// count of that product.
Json counted(std::string_view product, Json quantity) { return Json{{"product_id", product}, {"counted", quantity}}; }

TEST_F(Inventory, FromCreationThroughCountingToValidation) {
  ASSERT_TRUE(post(document("entry", "W1", {{"P1", 1200}})).has_value());
  ASSERT_TRUE(post(document("entry", "W2", {{"P2", 50}})).has_value());
  // Notes are stored as given, surrounding blanks included, whereas references are trimmed (see
  // CreationChoices).
  const std::string id = create(Json{{"warehouse_id", "W1"}, {"date", "2025-05-02"}, {"notes", " as is "}});

  const Json list = *call("inventory.list", Json::object());
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0]["reference"], "INV-2025-000001");
  EXPECT_EQ(list[0]["status"], "draft");
  EXPECT_EQ(list[0]["warehouse"], "Main");
  EXPECT_EQ(list[0]["notes"], " as is ");
  EXPECT_EQ(list[0]["operator_id"], admin_id_);
  // The snapshot is the highest movement rowid at creation time; validation later looks for
  // movements above it in the same warehouse.
  EXPECT_EQ(list[0]["snapshot_sequence"], count("SELECT max(rowid) FROM movements"));

  // Active products only, by name: Anvil (P2), Hammer (P1), Rope (P3).
  Json lines = lines_of(id);
  // P2 has stock only in W2, so its expected quantity in W1 is 0. It still gets a line, because
  // lines are not limited to products holding stock.
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0]["product_id"], "P2");
  EXPECT_EQ(lines[0]["expected"], 0);
  EXPECT_EQ(lines[1]["product_id"], "P1");
  EXPECT_EQ(lines[1]["expected"], 1200);
  EXPECT_EQ(lines[1]["sku"], "SKU1");
  EXPECT_TRUE(lines[1]["counted"].is_null());

  // Two requests: the first counts P1 and P2, the second resets P1 to null. P1 and the
  // never-counted P3 therefore leave the inventory incomplete.
  ASSERT_TRUE(count_lines(id, Json::array({counted("P1", 1500), counted("P2", 0)})).has_value());
  ASSERT_TRUE(count_lines(id, Json::array({counted("P1", nullptr)})).has_value());
  auto incomplete = call("inventory.validate", Json{{"id", id}});
  ASSERT_FALSE(incomplete.has_value());
  EXPECT_EQ(incomplete.error(), "INCOMPLETE_INVENTORY");

  // A count line may carry notes; index 1 below is P1 because of the name order of the lines.
  Json with_note = counted("P1", 1000);
  with_note["notes"] = "shelf B";
  ASSERT_TRUE(count_lines(id, Json::array({with_note, counted("P3", 250)})).has_value());
  EXPECT_EQ(lines_of(id)[1]["notes"], "shelf B");

  // Validation answers with the id of the new document, which takes over the inventory's
  // reference, date and warehouse.
  auto validated = call("inventory.validate", Json{{"id", id}});
  ASSERT_TRUE(validated.has_value()) << validated.error();
  const std::string document_id = (*validated)["id"];
  EXPECT_EQ(count("SELECT count(*) FROM documents WHERE id='" + document_id +
                  "' AND kind='inventory' AND reason='Physical count' AND reference='INV-2025-000001' AND "
                  "date='2025-05-02' AND warehouse_id='W1'"),
            1);
  // count() reads a number, so this boolean SQL comparison yields 1 only when the whole string
  // matches. P1 goes from 1200 to 1000 (quantity -200), and P3 goes from 0 to 250, with no unit
  // cost and in rowid order.
  EXPECT_EQ(count("SELECT group_concat(product_id||':'||quantity||':'||before_quantity||':'||after_quantity,' ')="
                  "'P1:-200:1200:1000 P3:250:0:250' FROM (SELECT * FROM movements WHERE document_id='" +
                  document_id + "' AND kind='inventory' AND unit_cost IS NULL ORDER BY rowid)"),
            1);
  EXPECT_EQ(balance("P1", "W1"), 1000);
  EXPECT_EQ(balance("P2", "W1"), -1);  // counted at its expected 0: nothing written
  // The inventory covers W1 only, so P2's stock in W2 stays at 50.
  EXPECT_EQ(balance("P2", "W2"), 50);
  EXPECT_EQ(count("SELECT count(*) FROM inventories WHERE id='" + id +
                  "' AND status='validated' AND validated_at IS NOT NULL"),
            1);
  // Five entries: one creation, one per successful count request (three), and one validation.
  EXPECT_EQ(count("SELECT count(*) FROM audit_logs WHERE entity_id='" + id +
                  "' AND action IN('INVENTORY_CREATED','INVENTORY_COUNTED','INVENTORY_VALIDATED')"),
            5);

  // Once validated, both operations answer INVALID_INVENTORY and store nothing, even for a
  // well-formed request.
  const auto before = written();
  for (const char* operation : {"inventory.validate", "inventory.count"}) {
    auto again = call(operation, Json{{"id", id}, {"lines", Json::array({counted("P1", 1)})}});
    ASSERT_FALSE(again.has_value()) << operation;
    EXPECT_EQ(again.error(), "INVALID_INVENTORY") << operation;
  }
  EXPECT_EQ(written(), before);
}

TEST_F(Inventory, StaleSnapshotConflicts) {
  ASSERT_TRUE(post(document("entry", "W1", {{"P1", 100}})).has_value());
  // Two inventories of the same product, one in W1 and one in W2, both counted at 100.
  const std::string only_p1 = create(Json{{"warehouse_id", "W1"}, {"date", "2025-01-01"}, {"product_id", "P1"}});
  const std::string other = create(Json{{"warehouse_id", "W2"}, {"date", "2025-01-01"}, {"product_id", "P1"}});
  for (const auto& id : {only_p1, other}) ASSERT_TRUE(count_lines(id, Json::array({counted("P1", 100)})).has_value());

  // An entry of another product, in W1 only.
  ASSERT_TRUE(post(document("entry", "W1", {{"P3", 5}})).has_value());
  const auto before = written();
  // The new entry is for P3, which this inventory does not cover. Any movement in W1 above the
  // snapshot still makes validation fail with STOCK_CONFLICT.
  auto stale = call("inventory.validate", Json{{"id", only_p1}});
  ASSERT_FALSE(stale.has_value());
  EXPECT_EQ(stale.error(), "STOCK_CONFLICT");
  EXPECT_EQ(written(), before);
  // A conflict leaves the inventory in draft.
  EXPECT_EQ(count("SELECT count(*) FROM inventories WHERE id='" + only_p1 + "' AND status='draft'"), 1);

  // W2 had no movement since its snapshot. P1 was expected at 0 there and counted at 100, so
  // validation brings the W2 balance to 100.
  auto fine = call("inventory.validate", Json{{"id", other}});
  ASSERT_TRUE(fine.has_value()) << fine.error();
  EXPECT_EQ(balance("P1", "W2"), 100);
}

// The stale check must not read every movement the warehouse ever had: its
// plan walks the rowids above the snapshot.
TEST_F(Inventory, StaleCheckWalksOnlyNewerMovements) {
  auto& connection = state_->connection;
  // The test relies on the query's statement still being prepared on the connection after this
  // call; the loop below finds it by its SQL text.
  ASSERT_TRUE(database::query_movements_after_snapshot(connection, "W1", 0).has_value());
  std::string sql;
  // Walks every statement prepared on the connection and keeps the last one that reads movements
  // with a rowid lower bound.
  for (sqlite3_stmt* s = sqlite3_next_stmt(connection.handle(), nullptr); s; s = sqlite3_next_stmt(connection.handle(), s)) {
    const std::string text = sqlite3_sql(s);
    if (text.find("FROM movements") != std::string::npos && text.find("rowid>") != std::string::npos) sql = text;
  }
  ASSERT_FALSE(sql.empty());
  auto plan = connection.prepare("EXPLAIN QUERY PLAN " + sql);
  ASSERT_TRUE(plan.has_value());
  std::string details;
  while (*plan->step()) details += plan->column_text(3) + "\n";
  // Column 3 of an EXPLAIN QUERY PLAN row is its detail text. A SEARCH on the integer primary key
  // means SQLite seeks to the snapshot rowid instead of scanning the whole table.
  EXPECT_NE(details.find("SEARCH movements USING INTEGER PRIMARY KEY (rowid>?)"), std::string::npos) << details;
}

TEST_F(Inventory, CreationChoices) {
  ASSERT_TRUE(post(document("entry", "W1", {{"P1", 10}})).has_value());
  Json referenced = document("entry", "W1", {{"P1", 1}});
  // A document reference, used below to show that inventory references clash with document
  // references whatever the letter case.
  referenced["reference"] = "DOC-7";
  ASSERT_TRUE(post(referenced).has_value());

  struct Case {
    const char* what;
    Json args;
    const char* error;
    const char* reference;  // stored reference on success
    int lines;
  };
  // Every case starts from this warehouse and date; with() overrides or adds keys on a copy of it.
  const Json base = Json{{"warehouse_id", "W1"}, {"date", "2025-01-01"}};
  const auto with = [&](std::initializer_list<std::pair<const char*, Json>> changes) {
    Json args = base;
    for (const auto& [key, value] : changes) args[key] = value;
    return args;
  };
  // Generated numbers advance only for cases left without a usable reference. The numeric 12 is
  // ignored and gets 000004, while the trimmed Count-A (its no-break space removed too) takes no
  // number, so the next blank case gets 000005.
  const Case cases[] = {
      {"empty category counts as no filter", with({{"category_id", ""}}), "", "INV-2025-000001", 3},
      {"category filter", with({{"category_id", "C1"}}), "", "INV-2025-000002", 2},
      {"category without products", with({{"category_id", "C2"}}), "", "INV-2025-000003", 0},
      {"product filter, numeric reference ignored", with({{"product_id", "P3"}, {"reference", 12}}), "",
       "INV-2025-000004", 1},
      {"reference trimmed", with({{"reference", "  Count-A \u00a0"}}), "", "Count-A", 3},
      {"blank reference is generated", with({{"reference", " \t"}}), "", "INV-2025-000005", 3},
      {"reference held by an inventory", with({{"reference", "count-a"}}), "DUPLICATE_REFERENCE", nullptr, 0},
      {"reference held by a document", with({{"reference", "doc-7"}}), "DUPLICATE_REFERENCE", nullptr, 0},
      {"reference of 81 bytes", with({{"reference", std::string(81, 'R')}}), "INVALID_INPUT", nullptr, 0},
      {"reference with a control character", with({{"reference", "A\tB"}}), "INVALID_INPUT", nullptr, 0},
      {"notes of 2001 bytes", with({{"notes", std::string(2001, 'n')}}), "INVALID_INPUT", nullptr, 0},
      {"archived warehouse", with({{"warehouse_id", "W3"}}), "INACTIVE_REFERENCE", nullptr, 0},
      {"impossible date", with({{"date", "2025-13-01"}}), "INVALID_DATE", nullptr, 0},
      {"missing warehouse", Json{{"date", "2025-01-01"}}, "INVALID_INPUT", nullptr, 0},
  };
  // Holds the id of the inventory created with no lines, which is validated at the end.
  std::string without_lines;
  for (const Case& c : cases) {
    const auto before = written();
    auto reply = call("inventory.create", c.args);
    // An empty error string marks a case expected to succeed.
    if (*c.error == '\0') {
      ASSERT_TRUE(reply.has_value()) << c.what << ": " << reply.error();
      const std::string id = (*reply)["id"];
      if (c.lines == 0) without_lines = id;
      // The stored reference must match exactly, which also checks the trimming and that the given
      // letter case is kept.
      EXPECT_EQ(count("SELECT count(*) FROM inventories WHERE id='" + id + "' AND reference='" + c.reference + "'"), 1)
          << c.what;
      EXPECT_EQ(lines_of(id).size(), static_cast<std::size_t>(c.lines)) << c.what;
    } else {
      ASSERT_FALSE(reply.has_value()) << c.what;
      EXPECT_EQ(reply.error(), c.error) << c.what;
      // A refused creation leaves written() unchanged.
      EXPECT_EQ(written(), before) << c.what;
    }
  }
  // An inventory with no lines is reported as incomplete, so it can never be validated.
  auto empty = call("inventory.validate", Json{{"id", without_lines}});
  ASSERT_FALSE(empty.has_value());
  EXPECT_EQ(empty.error(), "INCOMPLETE_INVENTORY");
}

TEST_F(Inventory, CountRefusalsKeepNothingOfTheRequest) {
  // No stock is posted, so every expected quantity is 0; P4 is not among this inventory's lines.
  const std::string id = create(Json{{"warehouse_id", "W1"}, {"date", "2025-01-01"}});
  // The single count that must survive every refusal below.
  ASSERT_TRUE(count_lines(id, Json::array({counted("P3", 7)})).has_value());
  Json no_counted = Json{{"product_id", "P1"}};
  Json long_note = counted("P1", 1);
  long_note["notes"] = std::string(2001, 'n');
  Json many = Json::array();
  // 10001 lines of the same product. The refusal comes from the size, since a repeated product is
  // otherwise accepted, as the final count request shows.
  for (int i = 0; i < 10001; ++i) many.push_back(counted("P1", i));

  struct Case {
    const char* what;
    Json args;
    const char* error;
  };
  const auto request = [&](Json lines) { return Json{{"id", id}, {"lines", std::move(lines)}}; };
  // Most cases place a valid P1 line before the bad one, so a refusal must discard the whole
  // request, not only the faulty line.
  const Case cases[] = {
      {"fraction", request(Json::array({counted("P1", 5), counted("P2", 1.5)})), "INVALID_INPUT"},
      {"negative", request(Json::array({counted("P1", 5), counted("P2", -1)})), "INVALID_INPUT"},
      {"above the bound", request(Json::array({counted("P1", 5), counted("P2", 1'000'000'000'001)})), "INVALID_INPUT"},
      {"text", request(Json::array({counted("P2", "5")})), "INVALID_INPUT"},
      {"no counted key", request(Json::array({counted("P1", 5), no_counted})), "INVALID_INPUT"},
      {"note too long", request(Json::array({long_note})), "INVALID_INPUT"},
      {"product not in the inventory", request(Json::array({counted("P1", 5), counted("P4", 1)})), "INVALID_INPUT"},
      {"element not an object", request(Json::array({5})), "INVALID_INPUT"},
      {"empty lines", request(Json::array()), "INVALID_INPUT"},
      {"10001 lines", request(many), "INVALID_INPUT"},
      {"unknown inventory", Json{{"id", "nope"}, {"lines", Json::array({counted("P1", 1)})}}, "INVALID_INVENTORY"},
  };
  for (const Case& c : cases) {
    const auto before = written();
    auto reply = call("inventory.count", c.args);
    ASSERT_FALSE(reply.has_value()) << c.what;
    EXPECT_EQ(reply.error(), c.error) << c.what;
    EXPECT_EQ(written(), before) << c.what;
    // After each refusal only the earlier P3 count is non-null.
    EXPECT_EQ(count("SELECT count(*) FROM inventory_lines WHERE counted IS NOT NULL"), 1) << c.what;
  }
  // 1'000'000'000'000 is accepted, one below the refused bound case. P1 appears twice in one
  // request and the later line wins, leaving 4.
  ASSERT_TRUE(count_lines(id, Json::array({counted("P1", 1'000'000'000'000), counted("P1", 4)})).has_value());
  EXPECT_EQ(count("SELECT counted FROM inventory_lines WHERE product_id='P1'"), 4);

  // An unknown id fails as STORAGE_ERROR on validation, while count answers INVALID_INVENTORY and
  // lines an empty array.
  auto unknown = call("inventory.validate", Json{{"id", "nope"}});
  ASSERT_FALSE(unknown.has_value());
  EXPECT_EQ(unknown.error(), "STORAGE_ERROR");
  EXPECT_EQ(call("inventory.lines", Json{{"id", "nope"}}).value(), Json::array());
}

TEST_F(Inventory, RefusedValidationKeepsTheDraftAndItsCounts) {
  ASSERT_TRUE(post(document("entry", "W1", {{"P1", 10}, {"P2", 10}})).has_value());
  // A document that took the inventory's reference, as a file written before
  // references were checked across both tables could hold.
  const std::string clashing =
      create(Json{{"warehouse_id", "W1"}, {"date", "2025-01-01"}, {"product_id", "P1"}, {"reference", "LEG-1"}});
  ASSERT_TRUE(count_lines(clashing, Json::array({counted("P1", 4)})).has_value());
  // Inserted directly, bypassing the reference check; 'leg-1' differs from LEG-1 only by case.
  // Validation would create a document carrying the inventory's reference, so it must be refused.
  exec("INSERT INTO documents(id,reference,kind,reason,date,warehouse_id,operator_id) SELECT 'old','leg-1','entry',"
       "'r','2025-01-01','W2',id FROM users");
  // An archived product with a difference.
  const std::string archived = create(Json{{"warehouse_id", "W1"}, {"date", "2025-01-01"}, {"product_id", "P2"}});
  ASSERT_TRUE(count_lines(archived, Json::array({counted("P2", 3)})).has_value());
  // Archived after counting, so the product was valid when counted and only validation finds it
  // inactive.
  exec("UPDATE products SET active=0 WHERE id='P2'");

  struct Case {
    const std::string* id;
    const char* error;
  };
  // Each refusal writes nothing and keeps the inventory in draft with its one count intact.
  for (const Case& c : {Case{&clashing, "DUPLICATE_REFERENCE"}, Case{&archived, "INACTIVE_REFERENCE"}}) {
    const auto before = written();
    auto refused = call("inventory.validate", Json{{"id", *c.id}});
    ASSERT_FALSE(refused.has_value()) << c.error;
    EXPECT_EQ(refused.error(), c.error);
    EXPECT_EQ(written(), before) << c.error;
    EXPECT_EQ(count("SELECT count(*) FROM inventories i JOIN inventory_lines l ON l.inventory_id=i.id WHERE i.id='" +
                    *c.id + "' AND status='draft' AND counted IS NOT NULL"),
              1);
  }

  // Every count equal to its expected quantity: a document without movements.
  const std::string same = create(Json{{"warehouse_id", "W2"}, {"date", "2025-01-01"}, {"product_id", "P1"}});
  // W2 holds no P1 in this test, so expected and counted are both 0.
  ASSERT_TRUE(count_lines(same, Json::array({counted("P1", 0)})).has_value());
  auto validated = call("inventory.validate", Json{{"id", same}});
  ASSERT_TRUE(validated.has_value()) << validated.error();
  // The document is still created, with zero movements, and the inventory becomes validated.
  EXPECT_EQ(count("SELECT count(*) FROM movements WHERE document_id='" + (*validated)["id"].get<std::string>() + "'"),
            0);
  EXPECT_EQ(count("SELECT count(*) FROM inventories WHERE id='" + same + "' AND status='validated'"), 1);
}

}  // namespace
}  // namespace depot::testing
