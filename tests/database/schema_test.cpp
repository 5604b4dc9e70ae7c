// The schema as a fresh file holds it: every column definition, index and
// trigger text as the file format fixes it (written out here independently of
// the creation script, so a typo there cannot pass), the seed rows, and what
// the triggers accept and refuse.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "database/open_database.hpp"
#include "database/single_row.hpp"
#include "database_fixture.hpp"
#include "engine/storage_error.hpp"

namespace depot::database {
namespace {

using testing::TempFolder;

// One item of a table's definition list, as exact text. holds_item accepts it only where it stands
// whole between separators, so a longer item that merely contains it does not count.
struct ColumnDefinition {
  const char* table;
  const char* definition;
};

// Each entry is checked on its own, so the order here does not matter; the inventory_lines notes
// column sits far from that table's other items and is still found. Composite keys are listed as
// their own PRIMARY KEY(...) items. The list names 19 tables, and product_identity, checked whole
// below, makes the 20 that IsAtVersionTwoWithTheSeedRows counts.
const std::vector<ColumnDefinition> kColumnDefinitions = {
    {"roles", "id TEXT PRIMARY KEY"},
    {"roles", "name TEXT NOT NULL UNIQUE COLLATE NOCASE"},
    {"roles", "permissions TEXT NOT NULL DEFAULT '[]'"},
    {"roles", "active INTEGER NOT NULL DEFAULT 1 CHECK(active IN(0,1))"},
    {"users", "id TEXT PRIMARY KEY"},
    {"users", "username TEXT NOT NULL UNIQUE COLLATE NOCASE"},
    {"users", "name TEXT NOT NULL"},
    {"users", "password_hash TEXT NOT NULL"},
    {"users", "role_id TEXT NOT NULL REFERENCES roles(id)"},
    {"users", "active INTEGER NOT NULL DEFAULT 1 CHECK(active IN(0,1))"},
    {"settings", "key TEXT PRIMARY KEY"},
    {"settings", "value TEXT NOT NULL"},
    {"categories", "id TEXT PRIMARY KEY"},
    {"categories", "name TEXT NOT NULL UNIQUE COLLATE NOCASE"},
    {"categories", "notes TEXT NOT NULL DEFAULT ''"},
    {"categories", "active INTEGER NOT NULL DEFAULT 1 CHECK(active IN(0,1))"},
    {"units", "id TEXT PRIMARY KEY"},
    {"units", "name TEXT NOT NULL UNIQUE COLLATE NOCASE"},
    {"units", "code TEXT NOT NULL UNIQUE COLLATE NOCASE"},
    {"units", "notes TEXT NOT NULL DEFAULT ''"},
    {"units", "active INTEGER NOT NULL DEFAULT 1 CHECK(active IN(0,1))"},
    {"warehouses", "id TEXT PRIMARY KEY"},
    {"warehouses", "name TEXT NOT NULL"},
    {"warehouses", "code TEXT NOT NULL UNIQUE COLLATE NOCASE"},
    {"warehouses", "address TEXT NOT NULL DEFAULT ''"},
    {"warehouses", "notes TEXT NOT NULL DEFAULT ''"},
    {"warehouses", "active INTEGER NOT NULL DEFAULT 1 CHECK(active IN(0,1))"},
    {"warehouses", "created_at TEXT NOT NULL DEFAULT CURRENT_TIMESTAMP"},
    {"warehouses", "updated_at TEXT NOT NULL DEFAULT CURRENT_TIMESTAMP"},
    {"suppliers", "id TEXT PRIMARY KEY"},
    {"suppliers", "name TEXT NOT NULL"},
    {"suppliers", "ice TEXT NOT NULL DEFAULT ''"},
    {"suppliers", "phone TEXT NOT NULL DEFAULT ''"},
    {"suppliers", "email TEXT NOT NULL DEFAULT ''"},
    {"suppliers", "address TEXT NOT NULL DEFAULT ''"},
    {"suppliers", "contact TEXT NOT NULL DEFAULT ''"},
    {"suppliers", "notes TEXT NOT NULL DEFAULT ''"},
    {"suppliers", "active INTEGER NOT NULL DEFAULT 1 CHECK(active IN(0,1))"},
    {"products", "id TEXT PRIMARY KEY"},
    {"products", "sku TEXT NOT NULL UNIQUE COLLATE NOCASE"},
    {"products", "barcode TEXT UNIQUE COLLATE NOCASE"},
    {"products", "name TEXT NOT NULL"},
    {"products", "description TEXT NOT NULL DEFAULT ''"},
    {"products", "category_id TEXT REFERENCES categories(id)"},
    {"products", "unit_id TEXT NOT NULL REFERENCES units(id)"},
    {"products", "purchase_price INTEGER NOT NULL DEFAULT 0 CHECK(purchase_price BETWEEN 0 AND 1000000000000)"},
    {"products", "sale_price INTEGER NOT NULL DEFAULT 0 CHECK(sale_price BETWEEN 0 AND 1000000000000)"},
    {"products", "minimum_stock INTEGER NOT NULL DEFAULT 0 CHECK(minimum_stock BETWEEN 0 AND 1000000000000)"},
    {"products", "maximum_stock INTEGER CHECK(maximum_stock BETWEEN 0 AND 1000000000000)"},
    {"products", "reorder_threshold INTEGER NOT NULL DEFAULT 0 CHECK(reorder_threshold BETWEEN 0 AND 1000000000000)"},
    {"products", "default_warehouse_id TEXT REFERENCES warehouses(id)"},
    {"products", "active INTEGER NOT NULL DEFAULT 1 CHECK(active IN(0,1))"},
    {"products", "notes TEXT NOT NULL DEFAULT ''"},
    {"products", "created_at TEXT NOT NULL DEFAULT CURRENT_TIMESTAMP"},
    {"products", "updated_at TEXT NOT NULL DEFAULT CURRENT_TIMESTAMP"},
    {"documents", "id TEXT PRIMARY KEY"},
    {"documents", "reference TEXT NOT NULL UNIQUE COLLATE NOCASE"},
    {"documents", "kind TEXT NOT NULL CHECK(kind IN('entry','exit','transfer','adjustment','inventory'))"},
    {"documents", "reason TEXT NOT NULL"},
    {"documents", "date TEXT NOT NULL"},
    {"documents", "warehouse_id TEXT NOT NULL REFERENCES warehouses(id)"},
    {"documents", "destination_id TEXT REFERENCES warehouses(id)"},
    {"documents", "supplier_id TEXT REFERENCES suppliers(id)"},
    {"documents", "client_id TEXT REFERENCES clients(id)"},
    {"documents", "notes TEXT NOT NULL DEFAULT ''"},
    {"documents", "operator_id TEXT NOT NULL REFERENCES users(id)"},
    {"documents", "created_at TEXT NOT NULL DEFAULT CURRENT_TIMESTAMP"},
    {"balances", "product_id TEXT NOT NULL REFERENCES products(id)"},
    {"balances", "warehouse_id TEXT NOT NULL REFERENCES warehouses(id)"},
    {"balances", "quantity INTEGER NOT NULL DEFAULT 0 CHECK(quantity BETWEEN 0 AND 1000000000000)"},
    {"balances", "PRIMARY KEY(product_id,warehouse_id)"},
    {"movements", "id TEXT PRIMARY KEY"},
    {"movements", "document_id TEXT NOT NULL REFERENCES documents(id)"},
    {"movements", "product_id TEXT NOT NULL REFERENCES products(id)"},
    {"movements", "warehouse_id TEXT NOT NULL REFERENCES warehouses(id)"},
    {"movements",
     "kind TEXT NOT NULL CHECK(kind IN('entry','exit','transfer_in','transfer_out','adjustment','inventory'))"},
    {"movements", "quantity INTEGER NOT NULL CHECK(quantity<>0 AND quantity BETWEEN -1000000000000 AND 1000000000000)"},
    {"movements", "before_quantity INTEGER NOT NULL"},
    {"movements", "after_quantity INTEGER NOT NULL CHECK(after_quantity BETWEEN 0 AND 1000000000000)"},
    {"movements", "unit_cost INTEGER CHECK(unit_cost BETWEEN 0 AND 1000000000000)"},
    {"movements", "created_at TEXT NOT NULL DEFAULT CURRENT_TIMESTAMP"},
    {"inventories", "id TEXT PRIMARY KEY"},
    {"inventories", "reference TEXT NOT NULL UNIQUE COLLATE NOCASE"},
    {"inventories", "warehouse_id TEXT NOT NULL REFERENCES warehouses(id)"},
    {"inventories", "date TEXT NOT NULL"},
    {"inventories", "snapshot_sequence INTEGER NOT NULL"},
    {"inventories", "status TEXT NOT NULL DEFAULT 'draft' CHECK(status IN('draft','validated'))"},
    {"inventories", "notes TEXT NOT NULL DEFAULT ''"},
    {"inventories", "operator_id TEXT NOT NULL REFERENCES users(id)"},
    {"inventories", "created_at TEXT NOT NULL DEFAULT CURRENT_TIMESTAMP"},
    {"inventories", "validated_at TEXT"},
    {"inventory_lines", "inventory_id TEXT NOT NULL REFERENCES inventories(id)"},
    {"inventory_lines", "product_id TEXT NOT NULL REFERENCES products(id)"},
    {"inventory_lines", "expected INTEGER NOT NULL CHECK(expected>=0)"},
    {"inventory_lines", "counted INTEGER CHECK(counted BETWEEN 0 AND 1000000000000)"},
    {"inventory_lines", "PRIMARY KEY(inventory_id,product_id)"},
    {"audit_logs", "id TEXT PRIMARY KEY"},
    {"audit_logs", "actor_id TEXT"},
    {"audit_logs", "action TEXT NOT NULL"},
    {"audit_logs", "entity_id TEXT"},
    {"audit_logs", "details TEXT NOT NULL DEFAULT '{}'"},
    {"audit_logs", "created_at TEXT NOT NULL DEFAULT CURRENT_TIMESTAMP"},
    {"document_sequences", "prefix TEXT NOT NULL"},
    {"document_sequences", "year TEXT NOT NULL"},
    {"document_sequences", "next INTEGER NOT NULL CHECK(next>0)"},
    {"document_sequences", "PRIMARY KEY(prefix,year)"},
    {"document_requests", "request_id TEXT PRIMARY KEY"},
    {"document_requests", "document_id TEXT NOT NULL UNIQUE REFERENCES documents(id)"},
    {"document_requests", "fingerprint TEXT NOT NULL"},
    {"reversals", "original_id TEXT PRIMARY KEY REFERENCES documents(id)"},
    {"reversals", "reversal_id TEXT NOT NULL UNIQUE REFERENCES documents(id)"},
    {"document_metadata", "document_id TEXT PRIMARY KEY REFERENCES documents(id)"},
    {"document_metadata", "external_reference TEXT NOT NULL DEFAULT ''"},
    {"inventory_lines", "notes TEXT NOT NULL DEFAULT ''"},
    {"clients", "id TEXT PRIMARY KEY"},
    {"clients", "name TEXT NOT NULL"},
    {"clients", "ice TEXT NOT NULL DEFAULT ''"},
    {"clients", "phone TEXT NOT NULL DEFAULT ''"},
    {"clients", "email TEXT NOT NULL DEFAULT ''"},
    {"clients", "address TEXT NOT NULL DEFAULT ''"},
    {"clients", "contact TEXT NOT NULL DEFAULT ''"},
    {"clients", "notes TEXT NOT NULL DEFAULT ''"},
    {"clients", "active INTEGER NOT NULL DEFAULT 1 CHECK(active IN(0,1))"},
};

// Each test gets its own folder and a main database freshly created in it by open_main_database,
// so no test sees another's rows.
class FreshFile : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fatal assertion in SetUp keeps gtest from running the test body, so no test runs on a
    // connection that never opened.
    auto opened = open_main_database(folder.file("stock.db"));
    ASSERT_TRUE(opened) << opened.error();
    connection = std::move(*opened);
  }

  // The stored CREATE text of one schema object. A failing query (`!row`) and a missing object
  // (`!*row`) both give the empty string, so an absent index or trigger fails as a text mismatch
  // instead of stopping the test.
  std::string stored_sql(const std::string& type, const std::string& name) {
    auto row = query_single_row<std::string>(connection, "SELECT sql FROM sqlite_master WHERE type=?1 AND name=?2",
                                             {type, name});
    if (!row || !*row) return "";
    return std::get<0>(**row);
  }

  // On failure this records a non-fatal failure naming the SQL and returns -1, which no expected
  // count equals, so the comparison fails too while the remaining checks still run.
  std::int64_t count(const std::string& sql) {
    auto value = query_count(connection, sql, {});
    EXPECT_TRUE(value) << sql;
    return value ? *value : -1;
  }

  // Declared before connection, so it is constructed first and destroyed last: the connection is
  // always closed before the folder goes away.
  TempFolder folder;
  Connection connection;
};

// True when `definition` is one whole item of the table's definition list.
bool holds_item(const std::string& table_sql, const std::string& definition) {
  // Every occurrence is tried, restarting one character later each time. For example, "name TEXT
  // NOT NULL" occurs inside users' "username TEXT NOT NULL UNIQUE..." with 'e' before it, and
  // inside roles' "name TEXT NOT NULL UNIQUE COLLATE NOCASE" with a space after it; both are
  // rejected.
  for (std::size_t at = table_sql.find(definition); at != std::string::npos; at = table_sql.find(definition, at + 1)) {
    const char before = at > 0 ? table_sql[at - 1] : '\0';
    const std::size_t end = at + definition.size();
    const char after = end < table_sql.size() ? table_sql[end] : '\0';
    // The item must be followed directly by ',' or ')', so a stored text with a space before the
    // comma or the closing parenthesis would not match.
    if ((before == '(' || before == ',' || before == ' ') && (after == ',' || after == ')')) return true;
  }
  return false;
}

// A table missing from the file yields empty text, so every listed column of that table fails with
// its own message naming the table and the definition.
TEST_F(FreshFile, HoldsEveryColumnDefinitionVerbatim) {
  for (const auto& column : kColumnDefinitions) {
    EXPECT_TRUE(holds_item(stored_sql("table", column.table), column.definition))
        << column.table << ": " << column.definition;
  }
  // This table is compared as a whole, so no column or constraint can be added to it unnoticed;
  // its CHECKs allow only singleton 1 and schema version 2, which keeps the table to a single row.
  EXPECT_EQ(stored_sql("table", "product_identity"),
            "CREATE TABLE product_identity(singleton INTEGER PRIMARY KEY CHECK(singleton=1), product TEXT NOT NULL "
            "CHECK(product='KORVEL_DEPOT_ONE'), schema_version INTEGER NOT NULL CHECK(schema_version=2))");
}

// Index and trigger texts are compared whole, including the newlines and spacing inside trigger
// bodies, because SQLite keeps the CREATE text it was given.
TEST_F(FreshFile, HoldsTheIndexesAndTriggersVerbatim) {
  const std::vector<std::pair<std::string, std::string>> indexes = {
      {"movements_lookup", "CREATE INDEX movements_lookup ON movements(product_id,warehouse_id,created_at)"},
      {"movements_date", "CREATE INDEX movements_date ON movements(created_at)"},
      {"movements_warehouse", "CREATE INDEX movements_warehouse ON movements(warehouse_id,created_at)"},
      {"movements_kind", "CREATE INDEX movements_kind ON movements(kind,created_at)"},
      {"movements_document", "CREATE INDEX movements_document ON movements(document_id)"},
      {"documents_date", "CREATE INDEX documents_date ON documents(date,kind)"},
      {"products_name", "CREATE INDEX products_name ON products(name COLLATE NOCASE)"},
  };
  // Structured bindings over each (name, expected text) pair; a missing index shows up as an empty
  // actual text.
  for (const auto& [name, sql] : indexes) EXPECT_EQ(stored_sql("index", name), sql);

  // movement_guard refuses an insert whose before_quantity is not the current balance (0 when the
  // pair has no balance row), or whose after is not before plus quantity. movement_balance then
  // upserts the balance to after_quantity. For example, with a balance of 5, inserting quantity 3,
  // before 5 and after 8 passes and leaves the balance at 8.
  const std::vector<std::pair<std::string, std::string>> triggers = {
      {"movement_guard",
       "CREATE TRIGGER movement_guard BEFORE INSERT ON movements BEGIN\n SELECT CASE WHEN NEW.before_quantity != "
       "COALESCE((SELECT quantity FROM balances WHERE product_id=NEW.product_id AND "
       "warehouse_id=NEW.warehouse_id),0) OR NEW.after_quantity != NEW.before_quantity+NEW.quantity THEN "
       "RAISE(ABORT,'STOCK_CONFLICT') END;\nEND"},
      {"movement_balance",
       "CREATE TRIGGER movement_balance AFTER INSERT ON movements BEGIN\n INSERT INTO "
       "balances(product_id,warehouse_id,quantity) VALUES(NEW.product_id,NEW.warehouse_id,NEW.after_quantity) ON "
       "CONFLICT(product_id,warehouse_id) DO UPDATE SET quantity=excluded.quantity;\nEND"},
      {"movement_no_update",
       "CREATE TRIGGER movement_no_update BEFORE UPDATE ON movements BEGIN SELECT RAISE(ABORT,'IMMUTABLE_LEDGER'); "
       "END"},
      {"movement_no_delete",
       "CREATE TRIGGER movement_no_delete BEFORE DELETE ON movements BEGIN SELECT RAISE(ABORT,'IMMUTABLE_LEDGER'); "
       "END"},
      {"document_no_update",
       "CREATE TRIGGER document_no_update BEFORE UPDATE ON documents BEGIN SELECT "
       "RAISE(ABORT,'IMMUTABLE_DOCUMENT'); END"},
      {"document_no_delete",
       "CREATE TRIGGER document_no_delete BEFORE DELETE ON documents BEGIN SELECT "
       "RAISE(ABORT,'IMMUTABLE_DOCUMENT'); END"},
      {"audit_no_update",
       "CREATE TRIGGER audit_no_update BEFORE UPDATE ON audit_logs BEGIN SELECT RAISE(ABORT,'IMMUTABLE_AUDIT'); END"},
      {"audit_no_delete",
       "CREATE TRIGGER audit_no_delete BEFORE DELETE ON audit_logs BEGIN SELECT RAISE(ABORT,'IMMUTABLE_AUDIT'); END"},
  };
  for (const auto& [name, sql] : triggers) EXPECT_EQ(stored_sql("trigger", name), sql);
}

// Exact counts catch objects added as well as objects lost: 19 tables listed above plus
// product_identity make 20 tables, and there are 7 named indexes and 8 triggers.
TEST_F(FreshFile, IsAtVersionTwoWithTheSeedRows) {
  EXPECT_EQ(count("SELECT count(*) FROM sqlite_master WHERE type='table'"), 20);
  // Indexes that SQLite makes itself for PRIMARY KEY and UNIQUE columns have NULL sql, so only the
  // 7 written indexes are counted.
  EXPECT_EQ(count("SELECT count(*) FROM sqlite_master WHERE type='index' AND sql IS NOT NULL"), 7);
  EXPECT_EQ(count("SELECT count(*) FROM sqlite_master WHERE type='trigger'"), 8);
  EXPECT_EQ(count("SELECT count(*) FROM sqlite_master WHERE type='view'"), 0);
  EXPECT_EQ(count("PRAGMA application_id"), 1263687236);

  // Both layers are asserted: that the query succeeded and that an identity row exists.
  auto identity = query_product_identity(connection);
  ASSERT_TRUE(identity && *identity);
  EXPECT_EQ((*identity)->product, "KORVEL_DEPOT_ONE");
  EXPECT_EQ((*identity)->schema_version, 2);

  // A fresh file seeds no user; the admin role exists without any account.
  EXPECT_EQ(count("SELECT count(*) FROM users"), 0);
  EXPECT_EQ(count("SELECT count(*) FROM roles WHERE id='admin' AND name='Administrator' AND permissions='[]' "
                  "AND active=1"),
            1);
  // Permissions are compared as exact JSON text, so a change in order, spacing or quoting fails
  // even if the set is the same.
  EXPECT_EQ(count("SELECT count(*) FROM roles WHERE id='operator' AND name='Opérateur' AND permissions="
                  "'[\"products.view\",\"categories.view\",\"units.view\",\"suppliers.view\",\"clients.view\","
                  "\"warehouses.view\",\"stock.view\",\"stock.entry\",\"stock.exit\",\"stock.transfer\","
                  "\"reports.view\"]' AND active=1"),
            1);
  EXPECT_EQ(count("SELECT count(*) FROM roles"), 2);
  // Keys are primary keys, so 7 matching (key,value) pairs together with 7 rows in all proves that
  // exactly these settings exist with exactly these values.
  EXPECT_EQ(count("SELECT count(*) FROM settings WHERE (key,value) IN (VALUES('company',''),('currency','MAD'),"
                  "('timezone','Africa/Casablanca'),('ice',''),('address',''),('phone',''),('email',''))"),
            7);
  EXPECT_EQ(count("SELECT count(*) FROM settings"), 7);
  // The same pairing for units: 12 rows matching every field, notes '' and active 1, with 12 rows
  // in all leaves no room for an extra or altered unit.
  EXPECT_EQ(count("SELECT count(*) FROM units WHERE notes='' AND active=1 AND (id,name,code) IN (VALUES"
                  "('piece','Pièce','pc'),('kg','Kg','kg'),('g','G','g'),('l','L','l'),('ml','Ml','ml'),"
                  "('m','M','m'),('m2','M²','m²'),('m3','M³','m³'),('carton','Carton','ct'),"
                  "('paquet','Paquet','pq'),('boite','Boîte','bt'),('palette','Palette','pl'))"),
            12);
  EXPECT_EQ(count("SELECT count(*) FROM units"), 12);
}

// What the schema accepts and refuses, and the code each refusal maps to.
// Every case starts from one product with a balance of 5 in one warehouse.
struct SchemaCase {
  // Also the source of the gtest parameter name, after the rewrite in INSTANTIATE_TEST_SUITE_P.
  const char* name;
  // Run as one exec call, so it may hold several statements, as the last case does.
  const char* sql;
  // When this is non-empty the statement must fail and the error text must contain it.
  const char* message;  // substring of SQLite's message; empty: accepted
  // What map_storage_error must return for the failure; checked only when a failure is expected.
  const char* code;
  // p1's quantity in w1 afterwards. Refused statements leave the seeded 5, because RAISE(ABORT)
  // and constraint failures undo the whole statement.
  std::int64_t balance_after;
};

// Examples: an entry of 3 on the balance of 5 gives 8. The w2 case fails because the pair has no
// balance row, so the guard expects before 0, not 1. In "below zero" the guard passes (5-6=-1), so
// the after_quantity CHECK refuses it. NOCASE folds only ASCII letters, so 'PIÈCE' differs from
// the seeded 'Pièce' while 'PC' collides with 'pc'. Only the second empty barcode collides with
// p1's ''.
const std::vector<SchemaCase> kSchemaCases = {
    {"consistent movement moves the balance",
     "INSERT INTO movements(id,document_id,product_id,warehouse_id,kind,quantity,before_quantity,after_quantity) "
     "VALUES('m2','d1','p1','w1','entry',3,5,8)",
     "", "", 8},
    {"stale before quantity",
     "INSERT INTO movements(id,document_id,product_id,warehouse_id,kind,quantity,before_quantity,after_quantity) "
     "VALUES('m2','d1','p1','w1','entry',3,4,7)",
     "STOCK_CONFLICT", "STOCK_CONFLICT", 5},
    {"after is not before plus quantity",
     "INSERT INTO movements(id,document_id,product_id,warehouse_id,kind,quantity,before_quantity,after_quantity) "
     "VALUES('m2','d1','p1','w1','entry',3,5,9)",
     "STOCK_CONFLICT", "STOCK_CONFLICT", 5},
    {"first movement of a pair must start at 0",
     "INSERT INTO movements(id,document_id,product_id,warehouse_id,kind,quantity,before_quantity,after_quantity) "
     "VALUES('m2','d1','p1','w2','entry',3,1,4)",
     "STOCK_CONFLICT", "STOCK_CONFLICT", 5},
    {"consistent but below zero",
     "INSERT INTO movements(id,document_id,product_id,warehouse_id,kind,quantity,before_quantity,after_quantity) "
     "VALUES('m2','d1','p1','w1','exit',-6,5,-1)",
     "CHECK constraint failed", "STORAGE_ERROR", 5},
    {"zero quantity",
     "INSERT INTO movements(id,document_id,product_id,warehouse_id,kind,quantity,before_quantity,after_quantity) "
     "VALUES('m2','d1','p1','w1','entry',0,5,5)",
     "CHECK constraint failed", "STORAGE_ERROR", 5},
    {"update of a movement, even to the same value", "UPDATE movements SET quantity=quantity", "IMMUTABLE_LEDGER",
     "STORAGE_ERROR", 5},
    {"delete of a movement", "DELETE FROM movements", "IMMUTABLE_LEDGER", "STORAGE_ERROR", 5},
    {"update of a document", "UPDATE documents SET notes='x'", "IMMUTABLE_DOCUMENT", "STORAGE_ERROR", 5},
    {"delete of a document", "DELETE FROM documents", "IMMUTABLE_DOCUMENT", "STORAGE_ERROR", 5},
    {"update of an audit entry", "UPDATE audit_logs SET details=details", "IMMUTABLE_AUDIT", "STORAGE_ERROR", 5},
    {"delete of an audit entry", "DELETE FROM audit_logs", "IMMUTABLE_AUDIT", "STORAGE_ERROR", 5},
    {"unit code differing only in ASCII case", "INSERT INTO units(id,name,code) VALUES('u2','Other','PC')",
     "UNIQUE constraint failed", "DUPLICATE_REFERENCE", 5},
    {"names differing in the case of an accented letter", "INSERT INTO units(id,name,code) VALUES('u2','PIÈCE','x1')",
     "", "", 5},
    {"two products with the empty barcode",
     "INSERT INTO products(id,sku,barcode,name,unit_id) VALUES('p2','S2','','B','piece')", "UNIQUE constraint failed",
     "DUPLICATE_REFERENCE", 5},
    {"product naming a missing unit", "INSERT INTO products(id,sku,name,unit_id) VALUES('p2','S2','B','nothing')",
     "FOREIGN KEY constraint failed", "INVALID_REFERENCE", 5},
    {"price above the bound",
     "INSERT INTO products(id,sku,name,unit_id,sale_price) VALUES('p2','S2','B','piece',1000000000001)",
     "CHECK constraint failed", "STORAGE_ERROR", 5},
    {"deleting a warehouse still named", "DELETE FROM warehouses WHERE id='w1'", "FOREIGN KEY constraint failed",
     "INVALID_REFERENCE", 5},
    {"inventory line expected has no upper bound",
     "INSERT INTO inventories(id,reference,warehouse_id,date,snapshot_sequence,operator_id) "
     "VALUES('i1','INV-1','w1','2026-01-01',1,'u1');"
     "INSERT INTO inventory_lines(inventory_id,product_id,expected) VALUES('i1','p1',5000000000000)",
     "", "", 5},
};

// Lets gtest print a case by its name in failure output, not as raw bytes.
void PrintTo(const SchemaCase& c, std::ostream* out) { *out << c.name; }

// Each parameterized case gets its own fresh file from FreshFile's SetUp.
class SchemaRules : public FreshFile, public ::testing::WithParamInterface<SchemaCase> {};

TEST_P(SchemaRules, AcceptsOrRefusesWithTheMappedCode) {
  const SchemaCase& c = GetParam();
  // The seed every case starts from: the movement m1 from 0 to 5 passes movement_guard because w1
  // has no balance row yet, and movement_balance then creates the balance of 5. The product and
  // user rows use the seeded 'piece' unit and 'admin' role.
  ASSERT_TRUE(connection.exec(
      "INSERT INTO warehouses(id,name,code) VALUES('w1','Main','W1'),('w2','Other','W2');"
      "INSERT INTO products(id,sku,barcode,name,unit_id) VALUES('p1','S1','','A','piece');"
      "INSERT INTO users(id,username,name,password_hash,role_id) VALUES('u1','admin','Admin','x','admin');"
      "INSERT INTO documents(id,reference,kind,reason,date,warehouse_id,operator_id) "
      "VALUES('d1','ENT-2026-000001','entry','r','2026-01-01','w1','u1');"
      "INSERT INTO movements(id,document_id,product_id,warehouse_id,kind,quantity,before_quantity,after_quantity) "
      "VALUES('m1','d1','p1','w1','entry',5,0,5);"
      "INSERT INTO audit_logs(id,actor_id,action,entity_id) VALUES('a1','u1','TEST','');"));
  // Run after the seed, so the triggers see the balance of 5.
  auto result = connection.exec(c.sql);
  if (std::string(c.message).empty()) {
    EXPECT_TRUE(result) << result.error().message;
  } else {
    ASSERT_FALSE(result);
    EXPECT_NE(result.error().message.find(c.message), std::string::npos) << result.error().message;
    // Maps the failure to a code, checked against the case's expected code.
    EXPECT_EQ(map_storage_error(result.error()), c.code);
  }
  // Checked for accepted and refused cases alike, so a refused statement that still moved the
  // balance is caught.
  auto balance = query_balance_quantity(connection, "p1", "w1");
  ASSERT_TRUE(balance && *balance);
  EXPECT_EQ(**balance, c.balance_after);
}

// gtest parameter names may hold only letters, digits and underscores, so every other character
// becomes '_', e.g. "zero quantity" becomes "zero_quantity". Distinct case names must stay
// distinct after this rewrite, as gtest refuses duplicate parameter names.
INSTANTIATE_TEST_SUITE_P(Cases, SchemaRules, ::testing::ValuesIn(kSchemaCases), [](const auto& info) {
  std::string name;
  // The cast to unsigned char keeps bytes of accented letters, which are negative as plain char,
  // within isalnum's allowed range.
  for (const char* p = info.param.name; *p; ++p) name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
  return name;
});

}  // namespace
}  // namespace depot::database
