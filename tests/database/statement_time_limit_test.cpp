// A connection whose statements may each run only so long: one that runs on
// is interrupted, and the statements after it run as usual.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <chrono>

#include "database/sqlite.hpp"

namespace depot::database {
namespace {

using namespace std::chrono_literals;

TEST(StatementTimeLimit, EndsAStatementThatRunsOnAndOnlyThat) {
  auto connection = Connection::open(":memory:", SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
  ASSERT_TRUE(connection);
  connection->limit_statement_time(200ms);
  ASSERT_TRUE(connection->exec("CREATE TABLE t(x); INSERT INTO t VALUES(1),(2),(3);"));

  auto endless = connection->prepare("WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x+1 FROM c) SELECT count(*) FROM c");
  ASSERT_TRUE(endless);
  auto stepped = endless->step();
  ASSERT_FALSE(stepped);
  EXPECT_EQ(stepped.error().code, SQLITE_INTERRUPT);

  // Each statement has its own time: many short ones in a row are never cut.
  for (int i = 0; i < 50; ++i) {
    auto count = connection->prepare("SELECT sum(x) FROM t");
    ASSERT_TRUE(count);
    auto row = count->step();
    ASSERT_TRUE(row && *row);
    EXPECT_EQ(count->column_int(0), 6);
  }
}

// Forty rows that each take milliseconds to compute, in under a thousand
// steps: the clock is looked at often enough to end the statement long
// before its last row.
TEST(StatementTimeLimit, EndsAStatementOfFewCostlySteps) {
  auto connection = Connection::open(":memory:", SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
  ASSERT_TRUE(connection);
  connection->limit_statement_time(1ms);
  auto costly = connection->prepare(
      "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x+1 FROM c WHERE x<40) "
      "SELECT sum(length(hex(zeroblob(1000000+x)))) FROM c");
  ASSERT_TRUE(costly);
  auto stepped = costly->step();
  ASSERT_FALSE(stepped);
  EXPECT_EQ(stepped.error().code, SQLITE_INTERRUPT);
}

}  // namespace
}  // namespace depot::database
