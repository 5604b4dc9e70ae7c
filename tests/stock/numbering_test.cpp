/*
 * Checks how document references are numbered and how apply_movement refuses movements. A
 * reference takes a prefix per kind and the year of the document date, and draws its number from a
 * counter row in document_sequences. It skips numbers already held by any document or inventory in
 * any letter case, and keeps growing past six digits. The last test calls apply_movement directly
 * inside its own transactions and compares balances and the ledger after each attempt.
 */
#include <gtest/gtest.h>

#include "database/sqlite.hpp"
#include "engine/document_reference.hpp"
#include "engine/stock_movement.hpp"
#include "stock/stock_fixture.hpp"

namespace depot::testing {
namespace {

class Numbering : public StockFixture {
 protected:
  // Posts ten of P1 from W1 and returns the reference, or an empty string after reporting the
  // failure; a transfer also needs a destination.
  std::string posted_reference(std::string_view kind, std::string_view date) {
    Json args = document(kind, "W1", {{"P1", 10}}, date);
    if (kind == "transfer") args["destination_id"] = "W2";
    auto reply = post(args);
    EXPECT_TRUE(reply.has_value()) << kind << " " << date << ": " << error_of(reply);
    return reply ? (*reply)["reference"].get<std::string>() : "";
  }
};

TEST_F(Numbering, PerKindAndYearOfTheDocumentDate) {
  struct Case {
    const char* kind;
    const char* date;
    const char* reference;
  };
  // The 2024 entry gets 000001 though it is posted after two 2025 entries, and the 2025-01-02
  // entry continues at 000003: counters run per prefix and year, not in posting order.
  const Case cases[] = {
      {"entry", "2025-01-01", "ENT-2025-000001"},    {"entry", "2025-06-30", "ENT-2025-000002"},
      {"entry", "2024-12-31", "ENT-2024-000001"},    {"exit", "2025-01-01", "SOR-2025-000001"},
      {"transfer", "2025-01-01", "TRF-2025-000001"}, {"adjustment", "2025-01-01", "AJU-2025-000001"},
      {"entry", "2025-01-02", "ENT-2025-000003"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(posted_reference(c.kind, c.date), c.reference) << c.kind << " " << c.date;
    expect_ledger_consistent();
  }
  auto inventory = call("inventory.create", Json{{"warehouse_id", "W1"}, {"date", "2026-02-01"}});
  ASSERT_TRUE(inventory.has_value()) << inventory.error();
  EXPECT_EQ(count("SELECT count(*) FROM inventories WHERE reference='INV-2026-000001'"), 1);
}

TEST_F(Numbering, TakenNumbersAreSkippedAndLongNumbersKept) {
  EXPECT_EQ(posted_reference("entry", "2025-01-01"), "ENT-2025-000001");
  // A reference typed by hand in another letter case blocks the number.
  auto inventory =
      call("inventory.create", Json{{"warehouse_id", "W2"}, {"date", "2025-01-01"}, {"reference", "ent-2025-000003"}});
  ASSERT_TRUE(inventory.has_value()) << inventory.error();
  Json manual = document("entry", "W1", {{"P1", 1}});
  manual["reference"] = "ENT-2025-000004";
  ASSERT_TRUE(post(manual).has_value());

  // The counter offers 2, which is free. It then finds 3 held by the inventory and 4 by the manual
  // entry, and stops at 5, leaving 6 as the next value.
  EXPECT_EQ(posted_reference("entry", "2025-01-01"), "ENT-2025-000002");
  EXPECT_EQ(posted_reference("entry", "2025-01-01"), "ENT-2025-000005");
  EXPECT_EQ(count("SELECT next FROM document_sequences WHERE prefix='ENT' AND year='2025'"), 6);

  // Raising the counter by hand shows that numbers are padded to at least six digits but never
  // cut: 1000000 keeps all seven.
  exec("UPDATE document_sequences SET next=999999 WHERE prefix='ENT' AND year='2025'");
  EXPECT_EQ(posted_reference("entry", "2025-01-01"), "ENT-2025-999999");
  EXPECT_EQ(posted_reference("entry", "2025-01-01"), "ENT-2025-1000000");
}

TEST_F(Numbering, RefusedKindsAndDates) {
  struct Case {
    const char* kind;
    const char* date;
    const char* error;
  };
  // Kinds are matched exactly, with no case folding or trimming. The date is checked first, so an
  // unknown kind with an impossible date reports INVALID_DATE.
  const Case cases[] = {
      {"Entry", "2025-01-01", "INVALID_INPUT"},
      {"entry ", "2025-01-01", "INVALID_INPUT"},
      {"reversal", "2025-01-01", "INVALID_INPUT"},
      {"entry", "2025-02-30", "INVALID_DATE"},
      {"Entry", "2025-02-30", "INVALID_DATE"},
      {"entry", "25-01-01", "INVALID_DATE"},
  };
  auto& connection = state_->connection;
  for (const Case& c : cases) {
    auto transaction = database::Transaction::begin(connection, database::TransactionMode::immediate);
    ASSERT_TRUE(transaction.has_value());
    auto reference = next_document_reference(connection, c.kind, c.date);
    ASSERT_FALSE(reference.has_value()) << c.kind << " " << c.date;
    EXPECT_EQ(reference.error(), c.error) << c.kind << " " << c.date;
  }
  // No refused call left a counter row behind.
  EXPECT_EQ(count("SELECT count(*) FROM document_sequences"), 0);
}

class Movements : public StockFixture {};

// apply_movement's own refusals, including those no posting can reach.
TEST_F(Movements, RefusalsLeaveTheLedgerAlone) {
  auto entry = post(document("entry", "W1", {{"P1", 3000}}));
  ASSERT_TRUE(entry.has_value());
  const std::string document_id = (*entry)["id"];
  struct Case {
    std::int64_t quantity;
    const char* kind;
    const char* error;
    std::int64_t balance_after;
  };
  // Quantities are signed here, so an exit takes -5000, unlike posting lines, which must be
  // positive. 3000 plus 1'000'000'000'000 passes the balance limit, hence STOCK_LIMIT, and
  // INT64_MAX is refused as out of range. A zero quantity and an unknown kind report
  // STORAGE_ERROR. The last case empties the balance.
  const Case cases[] = {
      {-5000, "exit", "NEGATIVE_STOCK", 3000},
      {INT64_MAX, "adjustment", "INVALID_INPUT", 3000},
      {1'000'000'000'000, "entry", "STOCK_LIMIT", 3000},
      {0, "entry", "STORAGE_ERROR", 3000},
      {5, "no-such-kind", "STORAGE_ERROR", 3000},
      {-3000, "exit", "", 0},
  };
  auto& connection = state_->connection;
  for (const Case& c : cases) {
    auto transaction = database::Transaction::begin(connection, database::TransactionMode::immediate);
    ASSERT_TRUE(transaction.has_value());
    auto applied = apply_movement(connection, document_id, "P1", "W1", c.kind, c.quantity, std::nullopt);
    if (*c.error == '\0') {
      ASSERT_TRUE(applied.has_value()) << c.quantity << ": " << applied.error();
      // Only the successful case is committed, so the balance changes once, to 0.
      ASSERT_TRUE(transaction->commit().has_value());
    } else {
      ASSERT_FALSE(applied.has_value()) << c.quantity;
      EXPECT_EQ(applied.error(), c.error) << c.quantity;
    }
    transaction->rollback();
    EXPECT_EQ(balance("P1", "W1"), c.balance_after) << c.quantity;
    expect_ledger_consistent();
  }
  // A movement that bypasses the balance read is refused by the schema.
  auto stale = connection.exec(
      "INSERT INTO movements(id,document_id,product_id,warehouse_id,kind,quantity,before_quantity,after_quantity) "
      "VALUES('m-stale','" + document_id + "','P1','W1','entry',5,100,105)");
  ASSERT_FALSE(stale.has_value());
  EXPECT_NE(stale.error().message.find("STOCK_CONFLICT"), std::string::npos);
}

}  // namespace
}  // namespace depot::testing
