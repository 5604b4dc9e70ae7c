// Opening files of every kind at start-up: what gets created, what is refused
// with which code, and that a refused file is left exactly as it was.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <functional>
#include <string>
#include <vector>

#include "database/migrate_schema.hpp"
#include "database/open_database.hpp"
#include "database/schema_scripts.hpp"
#include "database/single_row.hpp"
#include "database/validate_database.hpp"
#include "database_fixture.hpp"

namespace depot::database {
namespace {

using namespace testing;

// Reads one integer from any single-value query; a failed query fails the test and returns -1, so
// the caller's comparison fails visibly as well.
std::int64_t count(Connection& connection, const std::string& sql) {
  auto value = query_count(connection, sql, {});
  EXPECT_TRUE(value) << sql;
  return value ? *value : -1;
}

// -1 both when the identity query fails and when it finds no identity row; no expected version
// equals it.
std::int64_t schema_version(Connection& connection) {
  auto identity = query_product_identity(connection);
  return identity && *identity ? (*identity)->schema_version : -1;
}

// A fresh file made by the program, closed again.
void make_current_file(const std::filesystem::path& path) {
  // An ASSERT in a void helper returns only from the helper; the calling test carries on.
  auto opened = open_main_database(path);
  ASSERT_TRUE(opened) << opened.error();
}

// Adds one posted movement (0 -> 5) so the ledger checks have rows to read.
void add_stock(Connection& connection) {
  // Parents are inserted before the rows that point at them (warehouse, product, user, document,
  // then movement), so the foreign keys hold.
  exec_or_die(connection,
              "INSERT INTO warehouses(id,name,code) VALUES('w1','Main','W1');"
              "INSERT INTO products(id,sku,name,unit_id) VALUES('p1','S1','A','piece');"
              "INSERT INTO users(id,username,name,password_hash,role_id) VALUES('u1','admin','Admin','x','admin');"
              "INSERT INTO documents(id,reference,kind,reason,date,warehouse_id,operator_id) "
              "VALUES('d1','ENT-2026-000001','entry','r','2026-01-01','w1','u1');"
              "INSERT INTO movements(id,document_id,product_id,warehouse_id,kind,quantity,before_quantity,"
              "after_quantity) VALUES('m1','d1','p1','w1','entry',5,0,5);");
}

// Checks what a fresh file is given: version 2, WAL journal, foreign keys and FULL sync on this
// connection, no memory mapping, and owner-only permissions.
TEST(OpenMainDatabase, CreatesAMissingFilePrivateAtTheCurrentVersionInWalMode) {
  TempFolder folder;
  const auto path = folder.file("stock.db");
  auto opened = open_main_database(path);
  ASSERT_TRUE(opened) << opened.error();
  EXPECT_EQ(schema_version(*opened), 2);
  auto mode = query_single_row<std::string>(*opened, "PRAGMA journal_mode", {});
  ASSERT_TRUE(mode && *mode);
  EXPECT_EQ(std::get<0>(**mode), "wal");
  EXPECT_EQ(count(*opened, "PRAGMA foreign_keys"), 1);
  EXPECT_EQ(count(*opened, "PRAGMA synchronous"), 2);  // FULL
  // The file is mapped only while it is checked: a read error inside a
  // mapping ends the process.
  EXPECT_EQ(count(*opened, "PRAGMA mmap_size"), 0);
  struct stat info {};
  ASSERT_EQ(::stat(path.c_str(), &info), 0);
  // 0600: only the owner can read or write the file.
  EXPECT_EQ(info.st_mode & 0777, 0600);
}

// A byte-for-byte comparison: reopening a current file must write nothing at all.
TEST(OpenMainDatabase, ReopensItsOwnFileUnchanged) {
  TempFolder folder;
  const auto path = folder.file("stock.db");
  make_current_file(path);
  const std::string before = read_file_bytes(path);
  make_current_file(path);
  EXPECT_EQ(read_file_bytes(path), before);
}

TEST(OpenMainDatabase, RefusesUnrepresentablePaths) {
  TempFolder folder;
  // The seven-byte length keeps the embedded NUL, which a C path cannot carry; the other name
  // holds a byte outside UTF-8; both are refused before any file is made.
  for (const std::string& name : {std::string("bad\xff.db"), std::string("nul\0.db", 7)}) {
    auto opened = open_main_database(folder.path() / name);
    ASSERT_FALSE(opened) << name;
    EXPECT_EQ(opened.error(), "STORAGE_ERROR");
  }
  // A missing parent folder is refused, not created.
  EXPECT_FALSE(open_main_database(folder.path() / "missing-folder" / "stock.db"));
}

// SQLite can read names beginning with "file:" as URIs with options; the test runs in the
// temporary folder so the relative name lands there, and restores the working folder before
// asserting so a failure cannot leave the process elsewhere.
TEST(OpenMainDatabase, TakesAFileNameStartingWithFileAsAPlainPath) {
  TempFolder folder;
  const auto previous = std::filesystem::current_path();
  std::filesystem::current_path(folder.path());
  auto opened = open_main_database("file:stock.db?mode=memory");
  std::filesystem::current_path(previous);
  ASSERT_TRUE(opened) << opened.error();
  // Closed before its size is read, so the schema is on disk.
  opened->close();
  // The schema went into that file, not into a database the name described.
  EXPECT_GT(std::filesystem::file_size(folder.file("file:stock.db?mode=memory")), 0u);
}

using FileMaker = std::function<void(const std::filesystem::path&)>;

// A database file written by some other program.
FileMaker foreign_file(std::string sql) {
  // sql is captured by value because the maker runs after this call has returned.
  return [sql](const std::filesystem::path& path) {
    // open_raw reaches the file without open_main_database's checks, as another program would.
    auto c = open_raw(path);
    exec_or_die(c, sql);
  };
}

// A file made by the program, then changed behind its back.
FileMaker tampered(std::string sql, bool with_stock = false) {
  // With with_stock, a posted movement is added before the change, so balance checks have rows to
  // compare.
  return [sql, with_stock](const std::filesystem::path& path) {
    make_current_file(path);
    auto c = open_raw(path);
    if (with_stock) add_stock(c);
    exec_or_die(c, sql);
  };
}

FileMaker stocked_and_tampered(std::string sql) { return tampered(std::move(sql), true); }

// A file of an earlier version-1 build, changed behind its back.
FileMaker version1_with(std::string sql) {
  return [sql](const std::filesystem::path& path) {
    make_version1_file(path);
    auto c = open_raw(path);
    exec_or_die(c, sql);
  };
}

// Files found in place of stock.db at start-up.
struct StartupFile {
  const char* name;
  FileMaker make;
  const char* code;  // empty: opens
  bool unchanged_when_refused = true;
};

// Each entry makes a file in place of stock.db and names the code open_main_database must answer,
// or "" for an open at version 2. In the "only internal tables" entry, ANALYZE leaves its
// statistics tables behind after DROP TABLE; such a file still opens as empty. Files refused as
// INVALID_BACKUP break data rules, while INCOMPATIBLE_DATABASE covers schema objects that are
// added, rewritten, missing or foreign.
const std::vector<StartupFile> kStartupFiles = {
    {"zero length", [](const auto& path) { write_file_bytes(path, ""); }, ""},
    {"text file", [](const auto& path) { write_file_bytes(path, "name,quantity\nbolt,12\n"); }, "STORAGE_ERROR"},
    {"foreign file whose table looks internal",
     foreign_file("CREATE TABLE sqliteData(x); INSERT INTO sqliteData VALUES(1);"), "INCOMPATIBLE_DATABASE"},
    {"foreign file",
     foreign_file("CREATE TABLE employees(id TEXT PRIMARY KEY, name TEXT); INSERT INTO employees VALUES('1','x');"),
     "INCOMPATIBLE_DATABASE"},
    {"only internal tables counts as empty",
     foreign_file("CREATE TABLE t(x); CREATE INDEX t_x ON t(x); INSERT INTO t VALUES(1),(2); ANALYZE; DROP TABLE t;"),
     ""},
    {"other product literal",
     foreign_file("PRAGMA application_id=1263687236; CREATE TABLE product_identity(singleton INTEGER PRIMARY KEY, "
                  "product TEXT, schema_version INTEGER); INSERT INTO product_identity VALUES(1,'OTHER_PRODUCT',2);"),
     "INCOMPATIBLE_DATABASE"},
    {"application id changed", tampered("PRAGMA application_id=1;"), "INCOMPATIBLE_DATABASE"},
    {"identity table missing", tampered("DROP TABLE product_identity;"), "INCOMPATIBLE_DATABASE"},
    {"balance changed outside the ledger", stocked_and_tampered("UPDATE balances SET quantity=6;"), "INVALID_BACKUP"},
    {"balance row without movements",
     stocked_and_tampered("INSERT INTO warehouses(id,name,code) VALUES('w2','Other','W2');"
                          "INSERT INTO balances VALUES('p1','w2',3);"),
     "INVALID_BACKUP"},
    // Values of another class than their column's are left to what reads
    // them: the file opens.
    {"a REAL price", stocked_and_tampered("UPDATE products SET purchase_price=1.5;"), ""},
    {"a BLOB name", stocked_and_tampered("UPDATE products SET name=x'5669';"), ""},
    {"a TEXT expected quantity",
     stocked_and_tampered("INSERT INTO inventories(id,reference,warehouse_id,date,snapshot_sequence,operator_id) "
                          "VALUES('i1','INV-2026-000001','w1','2026-01-02',0,'u1');"
                          "INSERT INTO inventory_lines(inventory_id,product_id,expected) VALUES('i1','p1','beaucoup');"),
     ""},
    {"dangling foreign key",
     tampered("PRAGMA foreign_keys=OFF; INSERT INTO products(id,sku,name,unit_id) VALUES('p9','S9','X','gone');"),
     "INVALID_BACKUP"},
    {"trigger dropped", tampered("DROP TRIGGER audit_no_delete;"), "INVALID_BACKUP"},
    {"trigger rewritten under its own name",
     tampered("DROP TRIGGER audit_no_delete; CREATE TRIGGER audit_no_delete BEFORE DELETE ON audit_logs "
              "BEGIN SELECT 1; END;"),
     "INCOMPATIBLE_DATABASE"},
    {"extra index", tampered("CREATE INDEX products_sku2 ON products(sku);"), "INCOMPATIBLE_DATABASE"},
    {"extra view", tampered("CREATE VIEW stock_view AS SELECT * FROM balances;"), "INCOMPATIBLE_DATABASE"},
    {"hidden trigger under an internal name",
     tampered("PRAGMA writable_schema=ON; INSERT INTO sqlite_master(type,name,tbl_name,rootpage,sql) "
              "VALUES('trigger','sqlite_hidden','settings',0,'CREATE TRIGGER sqlite_hidden AFTER UPDATE ON "
              "settings BEGIN DELETE FROM roles WHERE id=''operator''; END');"),
     "INCOMPATIBLE_DATABASE"},
    {"foreign product table besides ours", tampered("CREATE TABLE payroll(id TEXT);"), "INCOMPATIBLE_DATABASE"},
    {"probed column missing", tampered("ALTER TABLE suppliers DROP COLUMN ice;"), "INVALID_BACKUP"},
    {"column that no probe names missing", tampered("ALTER TABLE suppliers DROP COLUMN contact;"),
     "INCOMPATIBLE_DATABASE"},
    {"administrator role renamed", tampered("UPDATE roles SET name='Boss' WHERE id='admin';"), "INVALID_BACKUP"},
    {"administrator role archived", tampered("UPDATE roles SET active=0 WHERE id='admin';"), "INVALID_BACKUP"},
    {"administrator role in capitals", tampered("UPDATE roles SET name='ADMINISTRATOR' WHERE id='admin';"), ""},
    {"version 1 with an extra table", version1_with("CREATE TABLE document_sequences(x);"), "INCOMPATIBLE_DATABASE"},
    {"version 1 whose settings block the migration", version1_with("INSERT INTO settings VALUES('phone','0522');"),
     "STORAGE_ERROR"},
};

// Lets gtest print a case by its name in failure messages instead of dumping its bytes.
void PrintTo(const StartupFile& file, std::ostream* out) { *out << file.name; }

class StartupFiles : public ::testing::TestWithParam<StartupFile> {};

// The file's bytes are recorded before opening, so a refusal can be checked against them.
TEST_P(StartupFiles, OpenOrAreRefusedUnchanged) {
  const StartupFile& file = GetParam();
  TempFolder folder;
  const auto path = folder.file("stock.db");
  file.make(path);
  const std::string before = read_file_bytes(path);
  auto opened = open_main_database(path);
  // An empty code means the file must open and end at version 2.
  if (std::string(file.code).empty()) {
    ASSERT_TRUE(opened) << opened.error();
    EXPECT_EQ(schema_version(*opened), 2);
    return;
  }
  ASSERT_FALSE(opened);
  EXPECT_EQ(opened.error(), file.code);
  EXPECT_EQ(read_file_bytes(path), before) << "a refused file was changed";
  // No -wal file may appear: a refused file was never opened for writing in WAL mode.
  EXPECT_FALSE(std::filesystem::exists(folder.file("stock.db-wal")));
}

// gtest test names allow only letters, digits and underscores, so every other character of a case
// name becomes '_': "zero length" becomes zero_length.
INSTANTIATE_TEST_SUITE_P(Files, StartupFiles, ::testing::ValuesIn(kStartupFiles), [](const auto& info) {
  std::string name;
  // The cast to unsigned char is needed because std::isalnum is undefined for negative char values
  // such as bytes above 0x7f.
  for (const char* p = info.param.name; *p; ++p) name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
  return name;
});

TEST(OpenMainDatabase, MigratesAVersionOneFileKeepingItsRows) {
  TempFolder folder;
  const auto path = folder.file("stock.db");
  make_version1_file(path);
  {
    auto c = open_raw(path);
    add_stock(c);
    exec_or_die(c,
                "INSERT INTO inventories(id,reference,warehouse_id,date,snapshot_sequence,operator_id) "
                "VALUES('i1','INV-2026-000001','w1','2026-01-02',1,'u1');"
                "INSERT INTO inventory_lines(inventory_id,product_id,expected,counted) VALUES('i1','p1',5,4);"
                "UPDATE settings SET value='Korvel' WHERE key='company';");
  }
  {
    auto opened = open_main_database(path);
    ASSERT_TRUE(opened) << opened.error();
    EXPECT_EQ(schema_version(*opened), 2);
    // Migration leaves no table named foundation_identity behind.
    EXPECT_EQ(count(*opened, "SELECT count(*) FROM sqlite_master WHERE name='foundation_identity'"), 0);
    EXPECT_EQ(count(*opened, "SELECT count(*) FROM movements WHERE id='m1'"), 1);
    // count() reads any single integer, here the balance of p1, which must still be the 5 the
    // movement left.
    EXPECT_EQ(count(*opened, "SELECT quantity FROM balances WHERE product_id='p1'"), 5);
    // The migrated inventory line has notes set to '' and keeps its counted value of 4.
    EXPECT_EQ(count(*opened, "SELECT count(*) FROM inventory_lines WHERE notes='' AND counted=4"), 1);
    EXPECT_EQ(count(*opened, "SELECT count(*) FROM settings WHERE key='company' AND value='Korvel'"), 1);
    EXPECT_EQ(count(*opened, "SELECT count(*) FROM settings"), 7);
  }
  // The migrated bytes are kept to show a second open rewrites nothing.
  const std::string migrated = read_file_bytes(path);
  auto again = open_main_database(path);
  ASSERT_TRUE(again) << again.error();
  again->close();
  EXPECT_EQ(read_file_bytes(path), migrated);
}

// On a file already at the current version, migrate_schema succeeds and writes nothing.
TEST(MigrateSchema, LeavesACurrentFileAlone) {
  TempFolder folder;
  const auto path = folder.file("stock.db");
  make_current_file(path);
  const std::string before = read_file_bytes(path);
  {
    auto c = open_raw(path);
    EXPECT_TRUE(migrate_schema(c));
  }
  EXPECT_EQ(read_file_bytes(path), before);
}

// A failing migration rolls back: no transaction stays open and the version stays 1, with the same
// connection still usable afterwards.
TEST(MigrateSchema, FailsWithoutTouchingTheFile) {
  TempFolder folder;
  const auto path = folder.file("stock.db");
  make_version1_file(path);
  auto c = open_raw(path);
  // An 'email' row blocks the migration, as the 'phone' row does in the start-up table.
  exec_or_die(c, "INSERT INTO settings VALUES('email','a@b.c');");
  auto migrated = migrate_schema(c);
  ASSERT_FALSE(migrated);
  EXPECT_EQ(migrated.error(), "STORAGE_ERROR");
  EXPECT_FALSE(c.in_transaction());
  EXPECT_EQ(schema_version(c), 1);

  // Without an identity row, migrate_schema cannot tell what the file is and answers
  // INCOMPATIBLE_DATABASE instead of STORAGE_ERROR.
  exec_or_die(c, "DELETE FROM product_identity;");
  migrated = migrate_schema(c);
  ASSERT_FALSE(migrated);
  EXPECT_EQ(migrated.error(), "INCOMPATIBLE_DATABASE");
}

// A version-1 file passes validate_database both before and after migration, so each version is
// checked against its own expected schema.
TEST(ValidateDatabase, ComparesAVersionOneFileWithTheVersionOneScriptAlone) {
  TempFolder folder;
  const auto path = folder.file("stock.db");
  make_version1_file(path);
  auto c = open_raw(path);
  EXPECT_TRUE(validate_database(c));
  ASSERT_TRUE(migrate_schema(c));
  EXPECT_TRUE(validate_database(c));
}

}  // namespace
}  // namespace depot::database
