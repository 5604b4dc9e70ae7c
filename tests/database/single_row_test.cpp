// The single-row question, row mapping and SQL fragment builders.
#include "database/single_row.hpp"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include "database/row_mapping.hpp"
#include "database/sql_fragments.hpp"
#include "engine/storage_error.hpp"

namespace depot::database {
namespace {

class MemoryDatabase : public ::testing::Test {
 protected:
  void SetUp() override {
    // ":memory:" gives each test its own private database, so rows inserted by one test never
    // reach another; READWRITE with CREATE is needed for the CREATE TABLE below.
    auto opened = Connection::open(":memory:", SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    // An ASSERT in SetUp stops the test before its body runs against a connection that never
    // opened.
    ASSERT_TRUE(opened);
    connection = std::move(*opened);
    ASSERT_TRUE(
        connection.exec("CREATE TABLE t(id TEXT PRIMARY KEY, txt TEXT, num INTEGER, real REAL, blob BLOB);"
                        "INSERT INTO t VALUES('a','x',2,NULL,NULL),('b',NULL,NULL,1.5,x'00ff');"));
  }
  Connection connection;
};

// query_single_row answers in two layers: the outer result carries a refusal, the inner optional
// says whether a row came back, so "no row" is a success holding nothing.
TEST_F(MemoryDatabase, ReadsTypedColumnsAndTheNoRowOutcome) {
  // Parameters bind by number, so {"a"} fills ?1; the column num is read twice, once as bool and
  // once as optional<int64>, so one column may map to different types in one call.
  auto row = query_single_row<std::string, bool, std::optional<std::int64_t>>(
      connection, "SELECT txt,num,num FROM t WHERE id=?1", {std::string("a")});
  ASSERT_TRUE(row && *row);
  EXPECT_EQ(**row, std::make_tuple(std::string("x"), true, std::optional<std::int64_t>(2)));  // 2 reads as true

  // Row 'b' exists but its num is NULL: asking for std::optional turns that NULL into nullopt
  // instead of a refusal.
  auto none =
      query_single_row<std::optional<std::int64_t>>(connection, "SELECT num FROM t WHERE id=?1", {std::string("b")});
  ASSERT_TRUE(none && *none);
  EXPECT_EQ(std::get<0>(**none), std::nullopt);

  // No row matches 'zz', so the outer layer succeeds and the inner one is empty.
  auto missing = query_single_row<std::string>(connection, "SELECT txt FROM t WHERE id=?1", {std::string("zz")});
  ASSERT_TRUE(missing);
  EXPECT_FALSE(*missing);
}

// Every mismatch between the requested types, the parameters and the row's columns is refused by
// the reading code itself, never by SQLite, and maps to STORAGE_ERROR.
TEST_F(MemoryDatabase, RefusesMismatchesAsStorageErrors) {
  struct Case {
    const char* name;
    DbError error;
  };
  // Collapses each result to a DbError so results of different row types fit in one array.
  const auto error_of = [](auto result) { return result ? DbError{} : result.error(); };
  // The REAL case shows an optional accepts NULL but not a value of another class; the parameter
  // cases miss by one either way.
  const Case cases[] = {
      {"NULL text", error_of(query_single_row<std::string>(connection, "SELECT txt FROM t WHERE id='b'", {}))},
      {"text as integer", error_of(query_single_row<std::int64_t>(connection, "SELECT txt FROM t WHERE id='a'", {}))},
      {"NULL integer", error_of(query_single_row<std::int64_t>(connection, "SELECT num FROM t WHERE id='b'", {}))},
      {"REAL as optional integer",
       error_of(query_single_row<std::optional<std::int64_t>>(connection, "SELECT real FROM t WHERE id='b'", {}))},
      {"too few parameters", error_of(query_single_row<std::string>(connection, "SELECT txt FROM t WHERE id=?1", {}))},
      {"too many parameters",
       error_of(query_single_row<std::string>(connection, "SELECT txt FROM t", {std::string("a")}))},
      {"column past the row",
       error_of(query_single_row<std::string, std::string>(connection, "SELECT txt FROM t", {}))},
  };
  // from_sqlite false: the refusal came from the type and count checks, not from a failing SQLite
  // call.
  for (const auto& c : cases) {
    EXPECT_FALSE(c.error.from_sqlite) << c.name;
    EXPECT_EQ(map_storage_error(c.error), "STORAGE_ERROR") << c.name;
  }
  // The cached statement was reset and still answers.
  auto again = query_single_row<std::string>(connection, "SELECT txt FROM t WHERE id=?1", {std::string("a")});
  ASSERT_TRUE(again && *again);
}

// Keys come from the given names, not the SQL: 'a' yields num=2, txt="x" and a NULL blob, and
// "dup" names both the fourth column (2) and the fifth ("x"); the dump keeps "x", so the later
// column wins, and keys come out sorted.
TEST_F(MemoryDatabase, MapsARowToASortedJsonObject) {
  auto statement = connection.prepare("SELECT num,txt,blob,num,txt FROM t WHERE id='a'");
  // The statement must have stepped onto a row before the mapping reads its columns.
  ASSERT_TRUE(statement && *statement->step());
  auto object = row_to_json_object({"z", "a", "b", "dup", "dup"}, *statement);
  ASSERT_TRUE(object);
  EXPECT_EQ(object->dump(), R"({"a":"x","b":null,"dup":"x","z":2})");

  // Six names for a five-column row are refused instead of reading past the row.
  auto past = row_to_json_object({"a", "b", "c", "d", "e", "f"}, *statement);
  EXPECT_FALSE(past);
}

TEST_F(MemoryDatabase, RowMappingRefusesRealAndRepairsText) {
  // Casting a blob to TEXT stores bytes that are not valid UTF-8 in a text column.
  ASSERT_TRUE(connection.exec("INSERT INTO t VALUES('c',CAST(x'41ff42c3' AS TEXT),NULL,NULL,NULL)"));
  auto text = connection.prepare("SELECT txt,blob FROM t WHERE id='c'");
  ASSERT_TRUE(text && *text->step());
  // Invalid text is repaired, not refused, as the expected value below shows.
  auto repaired = row_to_json_object({"txt", "blob"}, *text);
  ASSERT_TRUE(repaired);
  EXPECT_EQ((*repaired)["txt"],
            "A\xEF\xBF\xBD"
            "B\xEF\xBF\xBD");

  // A REAL column is refused by the mapping and maps to STORAGE_ERROR.
  auto real = connection.prepare("SELECT id,real FROM t WHERE id='b'");
  ASSERT_TRUE(real && *real->step());
  auto refused = row_to_json_object({"id", "real"}, *real);
  ASSERT_FALSE(refused);
  EXPECT_EQ(map_storage_error(refused.error()), "STORAGE_ERROR");
}

TEST(SqlFragments, BuildNumberedAndUpsertLists) {
  using List = std::vector<std::string>;
  // Numbering starts at ?2, leaving ?1 free: {"name","code"} gives name=?2 and code=?3.
  EXPECT_EQ(sql_assignments({"name", "code"}), (List{"name=?2", "code=?3"}));
  EXPECT_EQ(sql_assignments({}), List{});
  // sql_placeholders covers first to last inclusive: (1,3) gives three, (4,4) one, and first past
  // last gives none.
  const struct {
    int first, last;
    List expected;
  } placeholders[] = {{1, 3, {"?1", "?2", "?3"}}, {2, 1, {}}, {4, 4, {"?4"}}};
  for (const auto& c : placeholders) EXPECT_EQ(sql_placeholders(c.first, c.last), c.expected) << c.first;
  // excluded.<column> is SQLite's name, inside ON CONFLICT DO UPDATE, for the value the failed
  // insert carried.
  EXPECT_EQ(sql_upsert_assignments({"name", "code"}), (List{"name=excluded.name", "code=excluded.code"}));
}

}  // namespace
}  // namespace depot::database
