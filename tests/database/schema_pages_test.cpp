// The schema table read from a file's pages without SQLite: the same rows
// SQLite reads, whatever the page size, and a bounded refusal, never a crash
// or an endless walk, for pages that do not parse.
#include "database/schema_pages.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "database/schema_scripts.hpp"
#include "database_fixture.hpp"

namespace depot::database::testing {
namespace {

namespace fs = std::filesystem;
using Row = std::tuple<std::string, std::string, std::string>;  // type, name, sql ("<null>" for none)

// This program's schema at version 2 in pages of `page_size` bytes, with a
// table of its own whose definition spans pages when `long_definition` is set.
fs::path schema_file(const TempFolder& folder, int page_size, bool long_definition = false) {
  const fs::path path = folder.file("schema-" + std::to_string(page_size) + ".db");
  auto connection = open_raw(path);
  exec_or_die(connection, "PRAGMA page_size=" + std::to_string(page_size));
  exec_or_die(connection, std::string(kCreationScript) + std::string(kMigrationScript));
  if (long_definition) exec_or_die(connection, "CREATE VIEW long_view AS SELECT '" + std::string(20000, 'x') + "' AS v");
  return path;
}

std::vector<Row> sqlite_rows(const fs::path& path) {
  auto connection = open_raw(path);
  auto statement = connection.prepare("SELECT type,name,coalesce(sql,'<null>') FROM sqlite_master");
  std::vector<Row> rows;
  while (statement && statement->step().value_or(false)) {
    rows.emplace_back(statement->column_text(0), statement->column_text(1), statement->column_text(2));
  }
  std::ranges::sort(rows);
  return rows;
}

std::vector<Row> page_rows(const StoredSchema& schema) {
  std::vector<Row> rows;
  for (const StoredSchemaRow& row : schema.rows) {
    rows.emplace_back(row.type.value_or("<null>"), row.name.value_or("<null>"), row.sql.value_or("<null>"));
  }
  std::ranges::sort(rows);
  return rows;
}

std::int64_t pragma(const fs::path& path, const std::string& name) {
  auto connection = open_raw(path);
  auto statement = connection.prepare("PRAGMA " + name);
  return statement && statement->step().value_or(false) ? statement->column_int(0) : -1;
}

TEST(SchemaPages, ReadsTheRowsSqliteReads) {
  TempFolder folder;
  struct Case {
    int page_size;
    bool long_definition;
  };
  // Small pages put the schema on interior and overflow pages; the long
  // definition runs through a chain of many overflow pages.
  for (const Case c : {Case{512, false}, Case{512, true}, Case{4096, false}, Case{4096, true}, Case{65536, false}}) {
    SCOPED_TRACE(std::to_string(c.page_size) + (c.long_definition ? " with a long definition" : ""));
    const fs::path path = schema_file(folder, c.page_size, c.long_definition);
    auto schema = read_schema_pages(path);
    ASSERT_TRUE(schema);
    EXPECT_EQ(page_rows(*schema), sqlite_rows(path));
    EXPECT_EQ(schema->page_size, static_cast<std::uint32_t>(pragma(path, "page_size")));
    EXPECT_EQ(schema->page_count, static_cast<std::uint64_t>(pragma(path, "page_count")));
    EXPECT_TRUE(std::ranges::all_of(schema->rows, [](const StoredSchemaRow& row) { return row.plain; }));
    fs::remove(path);
  }
}

TEST(SchemaPages, AnEmptyFileHasAnEmptySchema) {
  TempFolder folder;
  write_file_bytes(folder.file("empty.db"), "");
  auto schema = read_schema_pages(folder.file("empty.db"));
  ASSERT_TRUE(schema);
  EXPECT_TRUE(schema->rows.empty());
}

TEST(SchemaPages, RefusesWhatDoesNotParse) {
  TempFolder folder;
  const std::string good = read_file_bytes(schema_file(folder, 512));
  ASSERT_EQ(good[100], '\x05');  // page 1 is an interior page
  struct Case {
    const char* what;
    std::size_t offset;
    std::string bytes;
    SchemaPagesFailure failure;
  };
  const Case cases[] = {
      {"no database header", 0, "SQLite format 2", SchemaPagesFailure::malformed},
      {"a page size that is no power of two", 16, std::string("\x03\x00", 2), SchemaPagesFailure::malformed},
      {"page 1 as its own child", 108, std::string("\x00\x00\x00\x01", 4), SchemaPagesFailure::malformed},
      {"a child past the end of the file", 108, std::string("\x00\x10\x00\x00", 4), SchemaPagesFailure::malformed},
      {"a page of another kind", 100, std::string("\x02", 1), SchemaPagesFailure::malformed},
      {"more cells than the page holds", 103, std::string("\x7f\xff", 2), SchemaPagesFailure::malformed},
      {"a page count larger than the file", 28, std::string("\x00\x10\x00\x00", 4), SchemaPagesFailure::malformed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string bytes = good;
    bytes.replace(c.offset, c.bytes.size(), c.bytes);
    if (c.offset == 28) bytes.replace(92, 4, bytes.substr(24, 4));  // the header's count counts
    write_file_bytes(folder.file("bad.db"), bytes);
    auto schema = read_schema_pages(folder.file("bad.db"));
    ASSERT_FALSE(schema);
    EXPECT_EQ(schema.error(), c.failure);
  }

  SCOPED_TRACE("a definition longer than any of the program's");
  auto connection = open_raw(folder.file("long.db"));
  exec_or_die(connection, "CREATE VIEW v AS SELECT '" + std::string(1100000, 'x') + "' AS v");
  auto schema = read_schema_pages(folder.file("long.db"));
  ASSERT_FALSE(schema);
  EXPECT_EQ(schema.error(), SchemaPagesFailure::oversized);
}

// Bytes changed at random all over a file whose every page belongs to the
// schema: each read ends, and the sanitizers see no read outside a page.
TEST(SchemaPages, ChangedBytesNeverLeadOutsideThePages) {
  TempFolder folder;
  const std::string good = read_file_bytes(schema_file(folder, 512, true));
  std::mt19937 random(20261214);
  std::uniform_int_distribution<std::size_t> offset(0, good.size() - 1);
  std::uniform_int_distribution<int> byte(0, 255);
  std::uniform_int_distribution<int> count(1, 6);
  int parsed = 0;
  for (int mutant = 0; mutant < 800; ++mutant) {
    std::string bytes = good;
    for (int changes = count(random); changes > 0; --changes) bytes[offset(random)] = static_cast<char>(byte(random));
    write_file_bytes(folder.file("mutant.db"), bytes);
    if (read_schema_pages(folder.file("mutant.db"))) ++parsed;
  }
  // Most changes fall on bytes that do not matter to the walk.
  EXPECT_GT(parsed, 0);
}

}  // namespace
}  // namespace depot::database::testing
