/*
 * Drives stock.post through the fixture's post helper and checks what each posting writes:
 * documents, signed movements with their before and after balances, metadata, request records and
 * audit entries. The main test runs a table of Steps in order against one database, so each
 * expected balance depends on the successes before it, and the ledger is checked for consistency
 * after every step. Other tests cover the line limit, supplied references, request id replays,
 * retries after a refusal, and the permission each kind needs when going through
 * dispatch_operation.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/dispatcher.hpp"
#include "stock/stock_fixture.hpp"

namespace depot::testing {
namespace {

class Posting : public StockFixture {};

// The expected balance of a product in a warehouse after a step.
struct Balance {
  const char* product;
  const char* warehouse;
  std::int64_t quantity;
};

// One request of a scenario: its expected error ("" for success), the
// reference of a success when it matters, and the balances afterwards. A
// refused request must leave every table (counters included) as it was.
struct Step {
  const char* what;
  Json args;
  const char* error = "";
  const char* reference = nullptr;
  // Balances to check after the step; many refused steps list none.
  std::vector<Balance> balances = {};
};

// Returns a copy of args with one key set, so cases can be built inline from document().
Json with(Json args, const char* key, Json value) {
  args[key] = std::move(value);
  return args;
}

// Builds lines for products X0 onward, each with quantity 1; the scenario uses it only to exceed
// 500 lines, a count accepted in FiveHundredLinesAreAccepted.
Json lines_of(std::size_t count) {
  Json lines = Json::array();
  for (std::size_t i = 0; i < count; ++i) lines.push_back({{"product_id", "X" + std::to_string(i)}, {"quantity", 1}});
  return lines;
}

TEST_F(Posting, ScenarioOfEntriesExitsTransfersAndAdjustments) {
  // The bound shared by quantities, unit costs and balances: values up to it pass, one more is
  // refused.
  const std::int64_t limit = 1'000'000'000'000;
  // Entries of ten P3 into W2 whose line carries a unit cost at, above and below the allowed
  // range.
  Json costly = document("entry", "W2", {{"P3", 10}});
  costly["lines"][0]["unit_cost"] = limit;
  Json too_costly = costly;
  too_costly["lines"][0]["unit_cost"] = limit + 1;
  Json negative_cost = costly;
  negative_cost["lines"][0]["unit_cost"] = -1;
  Json transfer = document("transfer", "W1", {{"P1", 500}});
  transfer["destination_id"] = "W2";
  transfer["lines"][0]["unit_cost"] = 700;

  // P1 in W1: 2500 come in, and both failing exits are refused whole (W1 holds no P2 for the
  // second). Then 1000 go out to 1500, 500 are transferred to W2 leaving 1000, -200 bring it to
  // 800, the 200-byte reason adds 1, and the exit with supplier and client takes it back to 800.
  // The first successful exit still gets SOR-2025-000001, because refused postings take no number.
  const std::vector<Step> steps = {
      {"entry into an empty warehouse", document("entry", "W1", {{"P1", 2500}}), "", "ENT-2025-000001", {{"P1", "W1", 2500}}},
      {"exit beyond the stock", document("exit", "W1", {{"P1", 5000}}), "NEGATIVE_STOCK", nullptr, {{"P1", "W1", 2500}}},
      {"exit whose second line exceeds the stock", document("exit", "W1", {{"P1", 1000}, {"P2", 1}}), "NEGATIVE_STOCK",
       nullptr, {{"P1", "W1", 2500}}},
      {"exit gets the number the failures gave back", document("exit", "W1", {{"P1", 1000}}), "", "SOR-2025-000001",
       {{"P1", "W1", 1500}}},
      {"transfer writes out then in", transfer, "", "TRF-2025-000001", {{"P1", "W1", 1000}, {"P1", "W2", 500}}},
      {"adjustment of either sign", document("adjustment", "W1", {{"P2", 300}, {"P1", -200}}), "", "AJU-2025-000001",
       {{"P1", "W1", 800}, {"P2", "W1", 300}}},
      {"exit to exactly zero keeps the balance row", document("exit", "W1", {{"P2", 300}}), "", nullptr, {{"P2", "W1", 0}}},
      {"negative line on an exit", document("exit", "W1", {{"P1", -500}}), "INVALID_INPUT"},
      {"negative line on an entry", document("entry", "W1", {{"P1", -500}}), "INVALID_INPUT"},
      {"zero quantity", document("entry", "W1", {{"P1", 0}}), "INVALID_INPUT"},
      {"same product twice", document("entry", "W1", {{"P1", 1}, {"P1", 2}}), "INVALID_INPUT"},
      {"transfer to its own warehouse", with(document("transfer", "W1", {{"P1", 1}}), "destination_id", "W1"),
       "INVALID_TRANSFER"},
      {"transfer without destination", document("transfer", "W1", {{"P1", 1}}), "INVALID_TRANSFER"},
      {"exit with an empty destination", with(document("exit", "W1", {{"P1", 1}}), "destination_id", ""),
       "INVALID_INPUT"},
      {"transfer to an archived warehouse", with(document("transfer", "W1", {{"P1", 1}}), "destination_id", "W3"),
       "INACTIVE_REFERENCE"},
      {"no line", document("entry", "W1", {}), "INVALID_INPUT"},
      {"501 lines", with(document("entry", "W1", {}), "lines", lines_of(501)), "INVALID_INPUT"},
      {"blank reason", with(document("entry", "W1", {{"P1", 1}}), "reason", " \t\u00a0"), "INVALID_INPUT"},
      {"reason of 201 bytes", with(document("entry", "W1", {{"P1", 1}}), "reason", std::string(201, 'r')),
       "INVALID_INPUT"},
      {"reason of 200 bytes", with(document("entry", "W1", {{"P1", 1}}), "reason", std::string(200, 'r')), "", nullptr,
       {{"P1", "W1", 801}}},
      {"reference of 81 bytes", with(document("entry", "W1", {{"P1", 1}}), "reference", std::string(81, 'R')),
       "INVALID_INPUT"},
      {"external reference of 201 bytes",
       with(document("entry", "W1", {{"P1", 1}}), "external_reference", std::string(201, 'x')), "INVALID_INPUT"},
      {"notes of 2001 bytes", with(document("entry", "W1", {{"P1", 1}}), "notes", std::string(2001, 'n')),
       "INVALID_INPUT"},
      {"impossible date", document("entry", "W1", {{"P1", 1}}, "2025-02-30"), "INVALID_DATE"},
      {"archived warehouse", document("entry", "W3", {{"P1", 1}}), "INACTIVE_REFERENCE"},
      {"unknown warehouse", document("entry", "W9", {{"P1", 1}}), "INACTIVE_REFERENCE"},
      {"archived product", document("entry", "W1", {{"P4", 1}}), "INACTIVE_REFERENCE"},
      {"archived supplier", with(document("entry", "W1", {{"P1", 1}}), "supplier_id", "S2"), "INACTIVE_REFERENCE"},
      {"unknown client", with(document("exit", "W1", {{"P1", 1}}), "client_id", "K9"), "INACTIVE_REFERENCE"},
      {"supplier and client on an exit", with(with(document("exit", "W1", {{"P1", 1}}), "client_id", "K1"),
                                              "supplier_id", "S1"),
       "", nullptr, {{"P1", "W1", 800}}},
      {"balance up to the limit", document("entry", "W2", {{"P2", limit}}), "", nullptr, {{"P2", "W2", limit}}},
      {"one more thousandth", document("entry", "W2", {{"P2", 1}}), "STOCK_LIMIT", nullptr, {{"P2", "W2", limit}}},
      {"quantity above the bound", document("adjustment", "W2", {{"P3", limit + 1}}), "INVALID_INPUT"},
      {"quantity below the bound", document("adjustment", "W2", {{"P2", -limit - 1}}), "INVALID_INPUT"},
      {"largest negative adjustment", document("adjustment", "W2", {{"P2", -limit}}), "", nullptr, {{"P2", "W2", 0}}},
      {"unit cost at the bound", costly, "", nullptr, {{"P3", "W2", 10}}},
      {"unit cost above the bound", too_costly, "INVALID_INPUT"},
      {"negative unit cost", negative_cost, "INVALID_INPUT"},
  };

  for (const Step& step : steps) {
    const auto before = written();
    auto reply = post(step.args);
    // A success must not carry a replayed flag; a refusal must leave written() unchanged.
    if (*step.error == '\0') {
      ASSERT_TRUE(reply.has_value()) << step.what << ": " << reply.error();
      if (step.reference) {
        EXPECT_EQ((*reply)["reference"], step.reference) << step.what;
      }
      EXPECT_FALSE(reply->contains("replayed")) << step.what;
    } else {
      ASSERT_FALSE(reply.has_value()) << step.what;
      EXPECT_EQ(reply.error(), step.error) << step.what;
      EXPECT_EQ(written(), before) << step.what << ": a refused posting wrote something";
    }
    // Balances are checked after refusals too, showing that nothing moved.
    for (const Balance& b : step.balances) EXPECT_EQ(balance(b.product, b.warehouse), b.quantity) << step.what;
    expect_ledger_consistent();
  }
}

TEST_F(Posting, FiveHundredLinesAreAccepted) {
  // Creates products X1 to X500 with a recursive CTE, so the entry can name 500 distinct products.
  exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<500) INSERT INTO products(id,sku,name,"
       "unit_id) SELECT 'X'||i,'SKU-X'||i,'Bulk '||i,'piece' FROM n");
  Json entry = document("entry", "W1", {});
  // Line i posts quantity i, so X500 ends at 500.
  for (int i = 1; i <= 500; ++i) entry["lines"].push_back({{"product_id", "X" + std::to_string(i)}, {"quantity", i}});
  auto reply = post(entry);
  ASSERT_TRUE(reply.has_value()) << reply.error();
  EXPECT_EQ(count("SELECT count(*) FROM movements WHERE document_id='" + (*reply)["id"].get<std::string>() + "'"), 500);
  EXPECT_EQ(balance("X500", "W1"), 500);
}

TEST_F(Posting, RowsOfOneEntry) {
  Json entry = document("entry", "W1", {{"P1", 2500}});
  // With a request id the posting also stores a request row holding a fingerprint of the content.
  entry["request_id"] = "r-1";
  entry["lines"][0]["unit_cost"] = 1250;
  auto reply = post(entry);
  ASSERT_TRUE(reply.has_value()) << reply.error();
  const std::string id = (*reply)["id"];
  EXPECT_EQ(count("SELECT count(*) FROM movements WHERE document_id='" + id +
                  "' AND kind='entry' AND quantity=2500 AND before_quantity=0 AND after_quantity=2500 AND "
                  "unit_cost=1250 AND product_id='P1' AND warehouse_id='W1'"),
            1);
  // The reason 'test' comes from the fixture's document() helper, and an entry stores no
  // destination.
  EXPECT_EQ(count("SELECT count(*) FROM documents WHERE id='" + id + "' AND operator_id='" + admin_id_ +
                  "' AND kind='entry' AND reason='test' AND destination_id IS NULL"),
            1);
  // An external reference that is not sent is stored as an empty string.
  EXPECT_EQ(count("SELECT count(*) FROM document_metadata WHERE document_id='" + id + "' AND external_reference=''"), 1);
  // The fingerprint is stored as 64 characters.
  EXPECT_EQ(count("SELECT count(*) FROM document_requests WHERE document_id='" + id + "' AND request_id='r-1' AND "
                  "length(fingerprint)=64"),
            1);
  EXPECT_EQ(count("SELECT count(*) FROM audit_logs WHERE action='STOCK_ENTRY' AND entity_id='" + id +
                  "' AND actor_id='" + admin_id_ + "'"),
            1);

  Json transfer = document("transfer", "W1", {{"P1", 1000}});
  transfer["destination_id"] = "W2";
  transfer["lines"][0]["unit_cost"] = 90;
  reply = post(transfer);
  ASSERT_TRUE(reply.has_value()) << reply.error();
  const std::string transfer_id = (*reply)["id"];
  // A transfer writes its out movement first, on the source, then its in movement on the
  // destination, both with the unit cost: W1 goes from 2500 to 1500 and W2 from 0 to 1000.
  EXPECT_EQ(count("SELECT group_concat(kind||':'||warehouse_id||':'||quantity||':'||before_quantity||':'||"
                  "after_quantity||':'||unit_cost, ' ') = 'transfer_out:W1:-1000:2500:1500:90 "
                  "transfer_in:W2:1000:0:1000:90' FROM (SELECT * FROM movements WHERE document_id='" +
                  transfer_id + "' ORDER BY rowid)"),
            1);
}

TEST_F(Posting, SuppliedReferences) {
  const auto post_with_reference = [&](Json reference, bool with_request_id = false) {
    Json entry = document("entry", "W1", {{"P1", 1}});
    entry["reference"] = std::move(reference);
    // Only the first case sends a request id, built from written().
    if (with_request_id) entry["request_id"] = "req-" + std::to_string(written());
    return post(entry);
  };
  auto created = call("inventory.create", Json{{"warehouse_id", "W2"}, {"date", "2025-01-01"}, {"reference", "INV-X"}});
  ASSERT_TRUE(created.has_value()) << created.error();

  struct Case {
    const char* what;
    Json reference;
    bool with_request_id;
    const char* error;
    const char* stored;  // exact stored reference, or a prefix when ending in '*'
  };
  // With a request id the supplied reference is ignored and a number is generated. Trimming also
  // removes ideographic and no-break spaces, and duplicates are found without regard to case among
  // documents and inventories. Blank references take the next generated numbers, 000002 and
  // 000003.
  const Case cases[] = {
      {"a request id ignores the supplied reference", "MANUEL-1", true, "", "ENT-2025-000001"},
      {"supplied without request id, trimmed", "  MANUEL-1\u3000", false, "", "MANUEL-1"},
      {"the same reference in another case", "manuel-1", false, "DUPLICATE_REFERENCE", nullptr},
      {"an inventory's reference", "inv-x", false, "DUPLICATE_REFERENCE", nullptr},
      {"blanks count as no reference", " \t ", false, "", "ENT-2025-000002"},
      {"blanks again", "\u00a0", false, "", "ENT-2025-000003"},
  };
  for (const Case& c : cases) {
    const auto before = written();
    auto reply = post_with_reference(c.reference, c.with_request_id);
    if (*c.error == '\0') {
      ASSERT_TRUE(reply.has_value()) << c.what << ": " << reply.error();
      EXPECT_EQ((*reply)["reference"], c.stored) << c.what;
      // The stored row carries the reply's reference exactly.
      EXPECT_EQ(count("SELECT count(*) FROM documents WHERE reference='" + std::string(c.stored) + "'"), 1) << c.what;
    } else {
      ASSERT_FALSE(reply.has_value()) << c.what;
      EXPECT_EQ(reply.error(), c.error) << c.what;
      EXPECT_EQ(written(), before) << c.what;
    }
    expect_ledger_consistent();
  }
}

TEST_F(Posting, RequestIdReplays) {
  Json first = Json::parse(R"({"kind":"entry","date":"2025-03-14","request_id":"r-0001","warehouse_id":"W1",)"
                           R"("reason":"receipt","lines":[{"product_id":"P1","quantity":2500,"unit_cost":1250}]})");
  auto original = post(first);
  ASSERT_TRUE(original.has_value()) << original.error();
  const auto after_first = written();

  // The same content with its keys in another order, and with empty notes and references and a
  // null client sent explicitly, counts as the same request.
  Json reordered = Json::parse(R"({"lines":[{"unit_cost":1250,"quantity":2500,"product_id":"P1"}],"notes":"",)"
                               R"("reference":"","external_reference":"","client_id":null,"reason":"receipt",)"
                               R"("warehouse_id":"W1","request_id":"r-0001","date":"2025-03-14","kind":"entry"})");
  Json changed = first;
  changed["lines"][0]["quantity"] = 2501;
  Json trailing_blank = first;
  trailing_blank["reason"] = "receipt ";

  struct Case {
    const char* what;
    Json args;
    const char* error;
  };
  // A known request id with different content is refused; even a trailing blank in the reason
  // counts as a difference.
  const Case cases[] = {
      {"same content, keys re-ordered and defaults sent", reordered, ""},
      {"quantity changed", changed, "INVALID_INPUT"},
      {"reason with a trailing blank", trailing_blank, "INVALID_INPUT"},
      {"request id of 101 bytes", with(first, "request_id", std::string(101, 'q')), "INVALID_INPUT"},
      {"empty request id", with(first, "request_id", ""), "INVALID_INPUT"},
  };
  for (const Case& c : cases) {
    auto reply = post(c.args);
    if (*c.error == '\0') {
      ASSERT_TRUE(reply.has_value()) << c.what << ": " << reply.error();
      // A replay returns the original id and reference with replayed set to true.
      EXPECT_EQ(*reply, (Json{{"id", (*original)["id"]}, {"reference", (*original)["reference"]}, {"replayed", true}}))
          << c.what;
    } else {
      ASSERT_FALSE(reply.has_value()) << c.what;
      EXPECT_EQ(reply.error(), c.error) << c.what;
    }
    // Replays and refusals alike leave written() at its value after the first posting.
    EXPECT_EQ(written(), after_first) << c.what;
    expect_ledger_consistent();
  }

  // A replay answers before the reference checks: it still succeeds once the
  // warehouse is archived.
  exec("UPDATE warehouses SET active=0 WHERE id='W1'");
  auto replay = post(first);
  ASSERT_TRUE(replay.has_value()) << replay.error();
  EXPECT_EQ((*replay)["replayed"], true);
}

TEST_F(Posting, FailedRequestPostsOnceTheStockArrives) {
  Json exit = document("exit", "W1", {{"P1", 1000}});
  exit["request_id"] = "exit-1";
  // The refused posting does not record its request id, so the retry is a fresh posting rather
  // than a replay, and it takes the first exit number.
  auto refused = post(exit);
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error(), "NEGATIVE_STOCK");
  ASSERT_TRUE(post(document("entry", "W1", {{"P1", 1000}})).has_value());
  auto retried = post(exit);
  ASSERT_TRUE(retried.has_value()) << retried.error();
  EXPECT_FALSE(retried->contains("replayed"));
  EXPECT_EQ((*retried)["reference"], "SOR-2025-000001");
  EXPECT_EQ(balance("P1", "W1"), 0);
}

TEST_F(Posting, PermissionFollowsTheKind) {
  // An operator holds stock.entry and stock.exit but not stock.adjust.
  exec("INSERT INTO users(id,username,name,password_hash,role_id) SELECT 'op','op','Op',password_hash,'operator' "
       "FROM users WHERE username='admin'");
  auto login = call("auth.login", Json{{"username", "op"}, {"password", "correct horse 42"}});
  ASSERT_TRUE(login.has_value()) << login.error();
  const std::string operator_token = (*login)["token"];
  const auto as_operator = [&](const Json& args) {
    return dispatch_operation(*state_, operator_token, "stock.post", args);
  };
  EXPECT_TRUE(as_operator(document("entry", "W1", {{"P1", 5}})).has_value());
  auto adjust = as_operator(document("adjustment", "W1", {{"P1", 5}}));
  ASSERT_FALSE(adjust.has_value());
  EXPECT_EQ(adjust.error(), "FORBIDDEN");
  // Without a token, a known kind is refused as UNAUTHORIZED.
  auto anonymous = dispatch_operation(*state_, std::nullopt, "stock.post", document("exit", "W1", {{"P1", 5}}));
  ASSERT_FALSE(anonymous.has_value());
  EXPECT_EQ(anonymous.error(), "UNAUTHORIZED");
  // The kind is checked before the session: a kind that stock.post does not accept gives
  // INVALID_INPUT even without a token.
  auto bad_kind = dispatch_operation(*state_, std::nullopt, "stock.post", document("inventory", "W1", {{"P1", 5}}));
  ASSERT_FALSE(bad_kind.has_value());
  EXPECT_EQ(bad_kind.error(), "INVALID_INPUT");
}

}  // namespace
}  // namespace depot::testing
