// The schema table read from a file's pages without SQLite: the same rows
// SQLite reads, whatever the page size, and a bounded refusal, never a crash
// or an endless walk, for pages that do not parse.
#include "database/schema_pages.hpp"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <stdexcept>
#include <cstdint>
#include <expected>
#include <initializer_list>
#include <optional>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "database/schema_scripts.hpp"
#include "database/sqlite_schema_rows.hpp"
#include "database_fixture.hpp"

namespace depot::database::testing {
namespace {

namespace fs = std::filesystem;
// rowid, type, name, sql ("<null>" for none)
using Row = std::tuple<std::int64_t, std::string, std::string, std::string>;

// Far above every file the tests make.
constexpr std::uint64_t kLimit = std::uint64_t{1} << 30;

std::expected<StoredSchema, SchemaPagesFailure> read_pages(const fs::path& path) {
  return read_schema_pages(path, kLimit);
}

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

// The schema table as SQLite reads it; nothing when SQLite cannot read it.
std::optional<std::vector<Row>> sqlite_rows(const fs::path& path) {
  auto connection = Connection::open(path.string(), SQLITE_OPEN_READONLY);
  if (!connection) return std::nullopt;
  auto statement = connection->prepare(
      "SELECT rowid,coalesce(type,'<null>'),coalesce(name,'<null>'),coalesce(sql,'<null>') FROM sqlite_master");
  if (!statement) return std::nullopt;
  std::vector<Row> rows;
  for (;;) {
    auto row = statement->step();
    if (!row) return std::nullopt;
    if (!*row) break;
    rows.emplace_back(statement->column_int(0), statement->column_text(1), statement->column_text(2),
                      statement->column_text(3));
  }
  std::ranges::sort(rows);
  return rows;
}

std::vector<Row> page_rows(const StoredSchema& schema) {
  std::vector<Row> rows;
  for (const StoredSchemaRow& row : schema.rows) {
    rows.emplace_back(row.rowid, row.type.value_or("<null>"), row.name.value_or("<null>"),
                      row.sql.value_or("<null>"));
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
    auto schema = read_pages(path);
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
  auto schema = read_pages(folder.file("empty.db"));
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
    auto schema = read_pages(folder.file("bad.db"));
    ASSERT_FALSE(schema);
    EXPECT_EQ(schema.error(), c.failure);
  }

  SCOPED_TRACE("a definition longer than any of the program's");
  auto connection = open_raw(folder.file("long.db"));
  exec_or_die(connection, "CREATE VIEW v AS SELECT '" + std::string(1100000, 'x') + "' AS v");
  auto schema = read_pages(folder.file("long.db"));
  ASSERT_FALSE(schema);
  EXPECT_EQ(schema.error(), SchemaPagesFailure::oversized);
}

// SQLite's variable-length integer for `value`, in its shortest form.
std::string varint(std::uint64_t value) {
  if (value >> 56) {
    std::string bytes(9, '\0');
    bytes[8] = static_cast<char>(value & 0xff);
    value >>= 8;
    for (int i = 7; i >= 0; --i, value >>= 7) bytes[i] = static_cast<char>((value & 0x7f) | 0x80);
    return bytes;
  }
  std::string bytes;
  do {
    bytes.insert(bytes.begin(), static_cast<char>((value & 0x7f) | (bytes.empty() ? 0 : 0x80)));
    value >>= 7;
  } while (value != 0);
  return bytes;
}

std::string bytes_of(std::initializer_list<int> values) {
  std::string bytes;
  for (int value : values) bytes.push_back(static_cast<char>(value));
  return bytes;
}

std::string repeated(int byte, std::size_t count) { return std::string(count, static_cast<char>(byte)); }

enum class Encoding { shortest, nine_byte_header_size, long_root_type };

// A schema record as SQLite writes it, or with one size of another length:
// type, name and table name as texts, root page 0, the definition as text,
// padded with spaces to make the record `size` bytes long when it is given.
std::string schema_record(const std::string& type, const std::string& name, std::string sql,
                          std::optional<std::size_t> size = std::nullopt, Encoding encoding = Encoding::shortest) {
  const auto text_type = [](const std::string& text) { return varint(13 + 2 * text.size()); };
  const std::string root_type = encoding == Encoding::long_root_type ? bytes_of({0x80, 0x08}) : varint(8);
  for (;;) {
    const std::string types = text_type(type) + text_type(name) + text_type(name) + root_type + text_type(sql);
    const std::string header_size = encoding == Encoding::nine_byte_header_size
                                        ? repeated(0x80, 8) + bytes_of({static_cast<int>(types.size() + 9)})
                                        : varint(types.size() + 1);
    std::string record = header_size + types + type + name + name + sql;
    if (!size || record.size() >= *size) return record;
    sql += ' ';
  }
}

// A file of 4096-byte pages whose schema table holds a view "v0", a view
// under rowid 2^62 + 5, and a row under rowid 2^62 whose 2047-byte record
// lies whole on its page. That row's cell starts with 11 bytes, its size in
// two and its rowid in nine, which a case rewrites together with the record.
struct CellFile {
  std::string bytes;
  std::size_t cell = 0;
  static constexpr std::size_t kHeadBytes = 11;
  static constexpr std::size_t kRecordBytes = 2047;
};

CellFile cell_file(const TempFolder& folder) {
  const fs::path path = folder.file("cells.db");
  fs::remove(path);
  {
    auto connection = open_raw(path);
    exec_or_die(connection,
                "PRAGMA page_size=4096; CREATE VIEW v0 AS SELECT 0; PRAGMA writable_schema=ON; "
                "INSERT INTO sqlite_master(rowid,type,name,tbl_name,rootpage,sql) "
                "VALUES((1<<62)+5,'view','v5','v5',0,'CREATE VIEW v5 AS SELECT 5'); "
                "INSERT INTO sqlite_master(rowid,sql) VALUES(1<<62,zeroblob(2040));");
  }
  CellFile file{read_file_bytes(path)};
  file.cell = file.bytes.find(varint(CellFile::kRecordBytes) + varint(std::uint64_t{1} << 62));
  return file;
}

// Each cell either reads as SQLite reads it or is refused: a size SQLite
// reads otherwise than the file format's text describes it (a ninth byte
// of seven bits, 32 bits kept) can never show this reader other rows.
TEST(SchemaPages, ReadsEveryCellAsSqliteDoesOrRefusesIt) {
  TempFolder folder;
  const CellFile base = cell_file(folder);
  ASSERT_NE(base.cell, std::string::npos);
  constexpr std::size_t kWhole = CellFile::kRecordBytes;
  const std::string view = schema_record("view", "v1", "CREATE VIEW v1 AS SELECT 1", kWhole);
  const std::string sound_head = varint(CellFile::kRecordBytes) + varint(std::uint64_t{1} << 62);
  struct Case {
    const char* what;
    std::string head;    // the payload size and the rowid: 11 bytes
    std::string record;  // 2047 bytes
    std::optional<SchemaPagesFailure> failure;
  };
  const Case cases[] = {
      {"a nine-byte rowid", sound_head, view, std::nullopt},
      {"a view named as the page's other view in capitals", sound_head,
       schema_record("view", "V0", "CREATE VIEW V0 AS SELECT 1", kWhole), SchemaPagesFailure::malformed},
      {"a rowid the page's other view has", varint(CellFile::kRecordBytes) + varint((std::uint64_t{1} << 62) + 5),
       view, SchemaPagesFailure::malformed},
      // SQLite reads 2047: seven bits of the ninth byte.
      {"a nine-byte payload size", repeated(0x80, 7) + bytes_of({0x8f, 0xff}) + varint(200), view,
       SchemaPagesFailure::malformed},
      {"a payload size longer than it needs", bytes_of({0x80, 0x8f, 0x7f}) + varint(std::uint64_t{1} << 50), view,
       SchemaPagesFailure::malformed},
      {"a rowid longer than it needs", varint(CellFile::kRecordBytes) + repeated(0x80, 8) + bytes_of({200}), view,
       SchemaPagesFailure::malformed},
      {"a nine-byte record header size", sound_head,
       schema_record("view", "v1", "CREATE VIEW v1 AS SELECT 1", kWhole, Encoding::nine_byte_header_size),
       SchemaPagesFailure::malformed},
      {"a serial type longer than it needs", sound_head,
       schema_record("view", "v1", "CREATE VIEW v1 AS SELECT 1", kWhole, Encoding::long_root_type),
       SchemaPagesFailure::malformed},
      {"a payload larger than the file", varint(4 << 20) + varint(std::uint64_t{1} << 44), view,
       SchemaPagesFailure::malformed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(c.head.size(), CellFile::kHeadBytes);
    ASSERT_EQ(c.record.size(), CellFile::kRecordBytes);
    std::string bytes = base.bytes;
    bytes.replace(base.cell, CellFile::kHeadBytes, c.head);
    bytes.replace(base.cell + CellFile::kHeadBytes, c.record.size(), c.record);
    write_file_bytes(folder.file("cell.db"), bytes);
    auto schema = read_pages(folder.file("cell.db"));
    if (c.failure) {
      ASSERT_FALSE(schema);
      EXPECT_EQ(schema.error(), *c.failure);
    } else {
      ASSERT_TRUE(schema);
      EXPECT_EQ(page_rows(*schema), sqlite_rows(folder.file("cell.db")));
    }
  }
}

// Definitions whose records end just before, at and just after the point
// where a table leaf sends the rest of a record to overflow pages, and where
// the part kept on the page wraps round, whatever room the pages reserve.
TEST(SchemaPages, ReadsRecordsAtThePageEdgesAsSqliteDoes) {
  TempFolder folder;
  for (const int page_size : {512, 4096}) {
    for (int reserved : {0, 32, 200}) {
      SCOPED_TRACE(std::to_string(page_size) + "-byte pages, " + std::to_string(reserved) + " reserved");
      const fs::path path = folder.file("edges-" + std::to_string(page_size) + "-" + std::to_string(reserved) + ".db");
      auto connection = open_raw(path);
      ASSERT_EQ(sqlite3_file_control(connection.handle(), "main", SQLITE_FCNTL_RESERVE_BYTES, &reserved), SQLITE_OK);
      exec_or_die(connection, "PRAGMA page_size=" + std::to_string(page_size) + "; VACUUM;");
      const std::uint64_t usable = page_size - reserved;
      const std::uint64_t most = usable - 35;
      const std::uint64_t least = (usable - 12) * 32 / 255 - 23;
      std::vector<std::uint64_t> edges;
      for (std::uint64_t k = 0; k <= 2; ++k) {
        edges.push_back(most + k * (usable - 4));
        if (k > 0) edges.push_back(least + k * (usable - 4));
      }
      int views = 0;
      for (std::uint64_t length = 1; length <= edges.back() + 8; ++length) {
        const std::string name = "v" + std::to_string(views);
        const std::string sql = "CREATE VIEW " + name + " AS SELECT '" + std::string(length, 'x') + "'";
        const std::uint64_t size = schema_record("view", name, sql).size();
        const bool near_an_edge = std::ranges::any_of(edges, [&](std::uint64_t edge) {
          return size + 2 >= edge && size <= edge + 2;
        });
        if (!near_an_edge) continue;
        exec_or_die(connection, sql);
        ++views;
      }
      ASSERT_GE(views, 15);
      auto schema = read_pages(path);
      ASSERT_TRUE(schema);
      EXPECT_EQ(page_rows(*schema), sqlite_rows(path));
    }
  }
}

// SQLite counts a last page cut short as a page, and reads its missing end
// as zeros.
TEST(SchemaPages, CountsACutLastPageAsSqliteDoes) {
  TempFolder folder;
  const fs::path path = folder.file("cut.db");
  {
    auto connection = open_raw(path);
    exec_or_die(connection, "PRAGMA page_size=512; CREATE TABLE t(x); INSERT INTO t VALUES('some text');");
  }
  std::string bytes = read_file_bytes(path);
  bytes.resize(bytes.size() - 100);
  write_file_bytes(path, bytes);
  auto schema = read_pages(path);
  ASSERT_TRUE(schema);
  EXPECT_EQ(page_rows(*schema), sqlite_rows(path));
  EXPECT_EQ(schema->page_count, static_cast<std::uint64_t>(pragma(path, "page_count")));
}

// A file whose header no longer counts its pages is as large as its length
// says: one far larger than the limit is refused before anything is built
// for its pages.
TEST(SchemaPages, RefusesAFileLargerThanTheLimitBeforeWalkingIt) {
  TempFolder folder;
  const fs::path path = schema_file(folder, 512);
  std::string bytes = read_file_bytes(path);
  bytes[27] = static_cast<char>(bytes[27] + 1);  // the change counter no longer matches
  write_file_bytes(path, bytes);
  fs::resize_file(path, std::uint64_t{1} << 41);  // 2 TiB, sparse
  auto schema = read_schema_pages(path, std::uint64_t{512} << 20);
  ASSERT_FALSE(schema);
  EXPECT_EQ(schema.error(), SchemaPagesFailure::too_large);
}

Connection distrusted(const fs::path& path) {
  auto connection = Connection::open(path.string(), SQLITE_OPEN_READONLY);
  if (!connection || !connection->distrust_schema()) throw std::runtime_error("cannot open " + path.string());
  connection->limit_statement_time(std::chrono::minutes(5));
  return std::move(*connection);
}

// The second look: SQLite's own reading of the schema set beside the rows
// the pages gave. Any row that differs, is missing or is added tells the
// file shows SQLite something else.
TEST(SqliteSchemaReading, MatchesOnlyTheRowsReadFromThePages) {
  TempFolder folder;
  const fs::path path = schema_file(folder, 4096);
  auto schema = read_pages(path);
  ASSERT_TRUE(schema);
  std::vector<StoredSchemaRow> rows = schema->rows;
  // A table first; the indexes SQLite makes for keys have no definition.
  std::ranges::sort(rows, {}, &StoredSchemaRow::rowid);
  ASSERT_GT(rows.size(), 3u);
  ASSERT_TRUE(rows[0].sql);
  const auto key_index = std::ranges::find_if(rows, [](const StoredSchemaRow& row) { return !row.sql; }) - rows.begin();
  ASSERT_LT(key_index, std::ssize(rows));
  struct Case {
    const char* what;
    std::function<void(std::vector<StoredSchemaRow>&)> change;
    bool same;
  };
  const Case cases[] = {
      {"the rows as read", [](auto&) {}, true},
      {"the rows in another order", [](auto& r) { std::ranges::reverse(r); }, true},
      {"a definition changed", [](auto& r) { r[0].sql = *r[0].sql + " "; }, false},
      {"a definition missing", [](auto& r) { r[0].sql.reset(); }, false},
      {"a definition where SQLite reads none", [&](auto& r) { r[key_index].sql = ""; }, false},
      {"a name changed", [](auto& r) { r[0].name = "renamed"; }, false},
      {"a type changed", [](auto& r) { r[0].type = "view"; }, false},
      {"a rowid changed", [](auto& r) { r[0].rowid += 1000; }, false},
      {"a row missing", [](auto& r) { r.pop_back(); }, false},
      {"a row more", [](auto& r) { r.push_back(r.front()); r.back().rowid = 1000; }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<StoredSchemaRow> changed = rows;
    c.change(changed);
    auto connection = distrusted(path);
    auto same = sqlite_reads_same_schema(connection, changed);
    ASSERT_TRUE(same) << same.error().message;
    EXPECT_EQ(*same, c.same);
    // The tight limits of the look are the look's alone.
    EXPECT_EQ(connection.statement_time_limit(), std::chrono::minutes(5));
    EXPECT_EQ(sqlite3_limit(connection.handle(), SQLITE_LIMIT_LENGTH, -1), 1000000000);
  }
}

// Bytes changed at random all over a file whose every page belongs to the
// schema: each read ends, the sanitizers see no read outside a page, and
// whatever the reader takes is what SQLite reads in the same bytes.
TEST(SchemaPages, ChangedBytesNeverLeadOutsideThePages) {
  TempFolder folder;
  const std::string good = read_file_bytes(schema_file(folder, 512, true));
  std::mt19937 random(20261214);
  std::uniform_int_distribution<std::size_t> offset(0, good.size() - 1);
  std::uniform_int_distribution<int> byte(0, 255);
  std::uniform_int_distribution<int> count(1, 6);
  int compared = 0;
  for (int mutant = 0; mutant < 800; ++mutant) {
    std::string bytes = good;
    for (int changes = count(random); changes > 0; --changes) bytes[offset(random)] = static_cast<char>(byte(random));
    write_file_bytes(folder.file("mutant.db"), bytes);
    auto schema = read_pages(folder.file("mutant.db"));
    if (!schema) continue;
    const auto sqlite = sqlite_rows(folder.file("mutant.db"));
    if (!sqlite) continue;
    SCOPED_TRACE("mutant " + std::to_string(mutant));
    EXPECT_EQ(page_rows(*schema), *sqlite);
    ++compared;
  }
  // Most changes fall on bytes that do not matter to the walk.
  EXPECT_GT(compared, 0);
}

}  // namespace
}  // namespace depot::database::testing
