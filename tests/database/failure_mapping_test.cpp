// The one rule from database failures to error codes, and the transaction
// guard that must not lose SQLite's message to its own rollback.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include "database/sqlite.hpp"
#include "engine/storage_error.hpp"

namespace depot::database {
namespace {

// Each row pairs a DbError (a flag, an extended SQLite code and a message) with the code
// map_storage_error must give. The message text decides, matched case-sensitively. For example, a
// message naming both FOREIGN KEY and UNIQUE gives DUPLICATE_REFERENCE. An empty message, a busy
// error, a CHECK failure or an access error naming UNIQUE all give STORAGE_ERROR.
TEST(MapStorageError, SearchesSqliteMessagesInOrder) {
  const struct {
    DbError error;
    const char* code;
  } cases[] = {
      {{true, SQLITE_CONSTRAINT_UNIQUE, "UNIQUE constraint failed: units.code"}, "DUPLICATE_REFERENCE"},
      {{true, SQLITE_CONSTRAINT_FOREIGNKEY, "FOREIGN KEY constraint failed"}, "INVALID_REFERENCE"},
      {{true, SQLITE_CONSTRAINT_TRIGGER, "STOCK_CONFLICT"}, "STOCK_CONFLICT"},
      {{true, SQLITE_CONSTRAINT, "FOREIGN KEY and UNIQUE"}, "DUPLICATE_REFERENCE"},
      {{true, SQLITE_CONSTRAINT_CHECK, "CHECK constraint failed: sale_price BETWEEN 0 AND 1000000000000"},
       "STORAGE_ERROR"},
      {{true, SQLITE_CONSTRAINT_TRIGGER, "IMMUTABLE_AUDIT"}, "STORAGE_ERROR"},
      {{true, SQLITE_CONSTRAINT, "unique constraint failed"}, "STORAGE_ERROR"},  // case-sensitive
      {{true, SQLITE_BUSY, "database is locked"}, "STORAGE_ERROR"},
      {{true, SQLITE_CONSTRAINT, ""}, "STORAGE_ERROR"},
      {DbError::access("UNIQUE mentioned by the access layer"), "STORAGE_ERROR"},
  };
  for (const auto& c : cases) EXPECT_EQ(map_storage_error(c.error), c.code) << c.error.message;
}

class TransactionGuard : public ::testing::Test {
 protected:
  // Each test gets a fresh in-memory database with one table. Its primary key makes a second
  // insert of the same id fail.
  void SetUp() override {
    auto opened = Connection::open(":memory:", SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    ASSERT_TRUE(opened);
    connection = std::move(*opened);
    ASSERT_TRUE(connection.exec("CREATE TABLE t(id TEXT PRIMARY KEY)"));
  }
  // Counts the rows in t, failing the test when the count cannot be read.
  std::int64_t rows() {
    auto statement = connection.prepare("SELECT count(*) FROM t");
    EXPECT_TRUE(statement && *statement->step());
    return statement->column_int(0);
  }
  Connection connection;
};

TEST_F(TransactionGuard, RollsBackUnlessCommittedAndKeepsTheFailureMessage) {
  {
    auto transaction = Transaction::begin(connection, TransactionMode::immediate);
    ASSERT_TRUE(transaction);
    ASSERT_TRUE(connection.exec("INSERT INTO t VALUES('a')"));
    // The duplicate id fails inside the transaction, and its error is kept in failed.
    auto failed = connection.exec("INSERT INTO t VALUES('a')");
    ASSERT_FALSE(failed);
    // Rolling back before mapping shows that the rollback does not replace the stored failure
    // message.
    transaction->rollback();
    EXPECT_EQ(map_storage_error(failed.error()), "DUPLICATE_REFERENCE");
  }
  EXPECT_EQ(rows(), 0);
  {
    auto transaction = Transaction::begin(connection, TransactionMode::deferred);
    ASSERT_TRUE(transaction);
    ASSERT_TRUE(connection.exec("INSERT INTO t VALUES('b')"));
  }  // left without commit
  EXPECT_EQ(rows(), 0);
  EXPECT_FALSE(connection.in_transaction());
  {
    auto transaction = Transaction::begin(connection, TransactionMode::immediate);
    ASSERT_TRUE(transaction);
    ASSERT_TRUE(connection.exec("INSERT INTO t VALUES('c')"));
    ASSERT_TRUE(transaction->commit());
  }
  // Only 'c' remains.
  EXPECT_EQ(rows(), 1);
}

}  // namespace
}  // namespace depot::database
