/*
 * Holds the text of the two schema scripts and wraps each one in a single write transaction. The
 * creation script builds schema version 1 with its seed rows. The migration script turns a version
 * 1 file into version 2: it rebuilds the identity table and adds tables, a column, indexes and
 * settings rows. Each wrapper puts BEGIN IMMEDIATE before the script and COMMIT after it, so all
 * of a script's statements run in one transaction rather than one transaction per statement.
 */
#include "database/schema_scripts.hpp"

namespace depot::database {

// One statement per line (the two stock triggers take three); every
// statement ends with ";" and a line feed. Column definitions are separated by
// ", " in the first four tables and by "," in all later ones.
const std::string_view kCreationScript =
    "PRAGMA foreign_keys=ON;\n"
    "PRAGMA application_id=1263687236;\n"
    "CREATE TABLE product_identity(singleton INTEGER PRIMARY KEY CHECK(singleton=1), product TEXT NOT NULL CHECK(product='KORVEL_DEPOT_ONE'), schema_version INTEGER NOT NULL CHECK(schema_version=1));\n"
    "INSERT INTO product_identity VALUES(1,'KORVEL_DEPOT_ONE',1);\n"
    "CREATE TABLE roles(id TEXT PRIMARY KEY, name TEXT NOT NULL UNIQUE COLLATE NOCASE, permissions TEXT NOT NULL DEFAULT '[]', active INTEGER NOT NULL DEFAULT 1 CHECK(active IN(0,1)));\n"
    "CREATE TABLE users(id TEXT PRIMARY KEY, username TEXT NOT NULL UNIQUE COLLATE NOCASE, name TEXT NOT NULL, password_hash TEXT NOT NULL, role_id TEXT NOT NULL REFERENCES roles(id), active INTEGER NOT NULL DEFAULT 1 CHECK(active IN(0,1)));\n"
    "INSERT INTO roles VALUES('admin','Administrator','[]',1),('operator','Opérateur','[\"products.view\",\"categories.view\",\"units.view\",\"suppliers.view\",\"clients.view\",\"warehouses.view\",\"stock.view\",\"stock.entry\",\"stock.exit\",\"stock.transfer\",\"reports.view\"]',1);\n"
    "CREATE TABLE settings(key TEXT PRIMARY KEY, value TEXT NOT NULL);\n"
    "INSERT INTO settings VALUES('company',''),('currency','MAD'),('timezone','Africa/Casablanca');\n"
    "CREATE TABLE categories(id TEXT PRIMARY KEY,name TEXT NOT NULL UNIQUE COLLATE NOCASE,notes TEXT NOT NULL DEFAULT '',active INTEGER NOT NULL DEFAULT 1 CHECK(active IN(0,1)));\n"
    "CREATE TABLE units(id TEXT PRIMARY KEY,name TEXT NOT NULL UNIQUE COLLATE NOCASE,code TEXT NOT NULL UNIQUE COLLATE NOCASE,notes TEXT NOT NULL DEFAULT '',active INTEGER NOT NULL DEFAULT 1 CHECK(active IN(0,1)));\n"
    "INSERT INTO units(id,name,code) VALUES('piece','Pièce','pc'),('kg','Kg','kg'),('g','G','g'),('l','L','l'),('ml','Ml','ml'),('m','M','m'),('m2','M²','m²'),('m3','M³','m³'),('carton','Carton','ct'),('paquet','Paquet','pq'),('boite','Boîte','bt'),('palette','Palette','pl');\n"
    "CREATE TABLE warehouses(id TEXT PRIMARY KEY,name TEXT NOT NULL,code TEXT NOT NULL UNIQUE COLLATE NOCASE,address TEXT NOT NULL DEFAULT '',notes TEXT NOT NULL DEFAULT '',active INTEGER NOT NULL DEFAULT 1 CHECK(active IN(0,1)),created_at TEXT NOT NULL DEFAULT CURRENT_TIMESTAMP,updated_at TEXT NOT NULL DEFAULT CURRENT_TIMESTAMP);\n"
    "CREATE TABLE suppliers(id TEXT PRIMARY KEY,name TEXT NOT NULL,ice TEXT NOT NULL DEFAULT '',phone TEXT NOT NULL DEFAULT '',email TEXT NOT NULL DEFAULT '',address TEXT NOT NULL DEFAULT '',contact TEXT NOT NULL DEFAULT '',notes TEXT NOT NULL DEFAULT '',active INTEGER NOT NULL DEFAULT 1 CHECK(active IN(0,1)));\n"
    "CREATE TABLE clients(id TEXT PRIMARY KEY,name TEXT NOT NULL,ice TEXT NOT NULL DEFAULT '',phone TEXT NOT NULL DEFAULT '',email TEXT NOT NULL DEFAULT '',address TEXT NOT NULL DEFAULT '',contact TEXT NOT NULL DEFAULT '',notes TEXT NOT NULL DEFAULT '',active INTEGER NOT NULL DEFAULT 1 CHECK(active IN(0,1)));\n"
    "CREATE TABLE products(id TEXT PRIMARY KEY,sku TEXT NOT NULL UNIQUE COLLATE NOCASE,barcode TEXT UNIQUE COLLATE NOCASE,name TEXT NOT NULL,description TEXT NOT NULL DEFAULT '',category_id TEXT REFERENCES categories(id),unit_id TEXT NOT NULL REFERENCES units(id),purchase_price INTEGER NOT NULL DEFAULT 0 CHECK(purchase_price BETWEEN 0 AND 1000000000000),sale_price INTEGER NOT NULL DEFAULT 0 CHECK(sale_price BETWEEN 0 AND 1000000000000),minimum_stock INTEGER NOT NULL DEFAULT 0 CHECK(minimum_stock BETWEEN 0 AND 1000000000000),maximum_stock INTEGER CHECK(maximum_stock BETWEEN 0 AND 1000000000000),reorder_threshold INTEGER NOT NULL DEFAULT 0 CHECK(reorder_threshold BETWEEN 0 AND 1000000000000),default_warehouse_id TEXT REFERENCES warehouses(id),active INTEGER NOT NULL DEFAULT 1 CHECK(active IN(0,1)),notes TEXT NOT NULL DEFAULT '',created_at TEXT NOT NULL DEFAULT CURRENT_TIMESTAMP,updated_at TEXT NOT NULL DEFAULT CURRENT_TIMESTAMP);\n"
    "CREATE TABLE documents(id TEXT PRIMARY KEY,reference TEXT NOT NULL UNIQUE COLLATE NOCASE,kind TEXT NOT NULL CHECK(kind IN('entry','exit','transfer','adjustment','inventory')),reason TEXT NOT NULL,date TEXT NOT NULL,warehouse_id TEXT NOT NULL REFERENCES warehouses(id),destination_id TEXT REFERENCES warehouses(id),supplier_id TEXT REFERENCES suppliers(id),client_id TEXT REFERENCES clients(id),notes TEXT NOT NULL DEFAULT '',operator_id TEXT NOT NULL REFERENCES users(id),created_at TEXT NOT NULL DEFAULT CURRENT_TIMESTAMP);\n"
    "CREATE TABLE balances(product_id TEXT NOT NULL REFERENCES products(id),warehouse_id TEXT NOT NULL REFERENCES warehouses(id),quantity INTEGER NOT NULL DEFAULT 0 CHECK(quantity BETWEEN 0 AND 1000000000000),PRIMARY KEY(product_id,warehouse_id));\n"
    "CREATE TABLE movements(id TEXT PRIMARY KEY,document_id TEXT NOT NULL REFERENCES documents(id),product_id TEXT NOT NULL REFERENCES products(id),warehouse_id TEXT NOT NULL REFERENCES warehouses(id),kind TEXT NOT NULL CHECK(kind IN('entry','exit','transfer_in','transfer_out','adjustment','inventory')),quantity INTEGER NOT NULL CHECK(quantity<>0 AND quantity BETWEEN -1000000000000 AND 1000000000000),before_quantity INTEGER NOT NULL,after_quantity INTEGER NOT NULL CHECK(after_quantity BETWEEN 0 AND 1000000000000),unit_cost INTEGER CHECK(unit_cost BETWEEN 0 AND 1000000000000),created_at TEXT NOT NULL DEFAULT CURRENT_TIMESTAMP);\n"
    "CREATE INDEX movements_lookup ON movements(product_id,warehouse_id,created_at);\n"
    "CREATE TRIGGER movement_guard BEFORE INSERT ON movements BEGIN\n"
    " SELECT CASE WHEN NEW.before_quantity != COALESCE((SELECT quantity FROM balances WHERE product_id=NEW.product_id AND warehouse_id=NEW.warehouse_id),0) OR NEW.after_quantity != NEW.before_quantity+NEW.quantity THEN RAISE(ABORT,'STOCK_CONFLICT') END;\n"
    "END;\n"
    "CREATE TRIGGER movement_balance AFTER INSERT ON movements BEGIN\n"
    " INSERT INTO balances(product_id,warehouse_id,quantity) VALUES(NEW.product_id,NEW.warehouse_id,NEW.after_quantity) ON CONFLICT(product_id,warehouse_id) DO UPDATE SET quantity=excluded.quantity;\n"
    "END;\n"
    "CREATE TRIGGER movement_no_update BEFORE UPDATE ON movements BEGIN SELECT RAISE(ABORT,'IMMUTABLE_LEDGER'); END;\n"
    "CREATE TRIGGER movement_no_delete BEFORE DELETE ON movements BEGIN SELECT RAISE(ABORT,'IMMUTABLE_LEDGER'); END;\n"
    "CREATE TRIGGER document_no_update BEFORE UPDATE ON documents BEGIN SELECT RAISE(ABORT,'IMMUTABLE_DOCUMENT'); END;\n"
    "CREATE TRIGGER document_no_delete BEFORE DELETE ON documents BEGIN SELECT RAISE(ABORT,'IMMUTABLE_DOCUMENT'); END;\n"
    "CREATE TABLE inventories(id TEXT PRIMARY KEY,reference TEXT NOT NULL UNIQUE COLLATE NOCASE,warehouse_id TEXT NOT NULL REFERENCES warehouses(id),date TEXT NOT NULL,snapshot_sequence INTEGER NOT NULL,status TEXT NOT NULL DEFAULT 'draft' CHECK(status IN('draft','validated')),notes TEXT NOT NULL DEFAULT '',operator_id TEXT NOT NULL REFERENCES users(id),created_at TEXT NOT NULL DEFAULT CURRENT_TIMESTAMP,validated_at TEXT);\n"
    "CREATE TABLE inventory_lines(inventory_id TEXT NOT NULL REFERENCES inventories(id),product_id TEXT NOT NULL REFERENCES products(id),expected INTEGER NOT NULL CHECK(expected>=0),counted INTEGER CHECK(counted BETWEEN 0 AND 1000000000000),PRIMARY KEY(inventory_id,product_id));\n"
    "CREATE TABLE audit_logs(id TEXT PRIMARY KEY,actor_id TEXT,action TEXT NOT NULL,entity_id TEXT,details TEXT NOT NULL DEFAULT '{}',created_at TEXT NOT NULL DEFAULT CURRENT_TIMESTAMP);\n"
    "CREATE TRIGGER audit_no_update BEFORE UPDATE ON audit_logs BEGIN SELECT RAISE(ABORT,'IMMUTABLE_AUDIT'); END;\n"
    "CREATE TRIGGER audit_no_delete BEFORE DELETE ON audit_logs BEGIN SELECT RAISE(ABORT,'IMMUTABLE_AUDIT'); END;\n";

// SQLite cannot change a table's CHECK, so the identity table is rebuilt. The old table is first
// renamed out of the way, which frees the name for a new product_identity with
// CHECK(schema_version=2). Its row is written as literals rather than copied, and only then is the
// old table dropped. ADD COLUMN accepts a NOT NULL column only with a default that is not NULL,
// hence DEFAULT '' on the inventory_lines column. The settings insert has no conflict clause, so a
// file already holding any of those four keys fails on it.
const std::string_view kMigrationScript =
    "ALTER TABLE product_identity RENAME TO foundation_identity;\n"
    "CREATE TABLE product_identity(singleton INTEGER PRIMARY KEY CHECK(singleton=1), product TEXT NOT NULL CHECK(product='KORVEL_DEPOT_ONE'), schema_version INTEGER NOT NULL CHECK(schema_version=2));\n"
    "INSERT INTO product_identity VALUES(1,'KORVEL_DEPOT_ONE',2);\n"
    "DROP TABLE foundation_identity;\n"
    "CREATE TABLE document_sequences(prefix TEXT NOT NULL,year TEXT NOT NULL,next INTEGER NOT NULL CHECK(next>0),PRIMARY KEY(prefix,year));\n"
    "CREATE TABLE document_requests(request_id TEXT PRIMARY KEY,document_id TEXT NOT NULL UNIQUE REFERENCES documents(id),fingerprint TEXT NOT NULL);\n"
    "CREATE TABLE reversals(original_id TEXT PRIMARY KEY REFERENCES documents(id),reversal_id TEXT NOT NULL UNIQUE REFERENCES documents(id));\n"
    "CREATE TABLE document_metadata(document_id TEXT PRIMARY KEY REFERENCES documents(id),external_reference TEXT NOT NULL DEFAULT '');\n"
    "ALTER TABLE inventory_lines ADD COLUMN notes TEXT NOT NULL DEFAULT '';\n"
    "CREATE INDEX movements_date ON movements(created_at);\n"
    "CREATE INDEX movements_warehouse ON movements(warehouse_id,created_at);\n"
    "CREATE INDEX movements_kind ON movements(kind,created_at);\n"
    "CREATE INDEX movements_document ON movements(document_id);\n"
    "CREATE INDEX documents_date ON documents(date,kind);\n"
    "CREATE INDEX products_name ON products(name COLLATE NOCASE);\n"
    "INSERT INTO settings VALUES('ice',''),('address',''),('phone',''),('email','');\n";

// Within the creation script, movement_guard aborts with STOCK_CONFLICT unless a movement's
// before_quantity equals the current balance (0 when that product has no row in that warehouse)
// and its after_quantity equals before plus quantity. movement_balance then writes after_quantity
// as the balance. For example, with a balance of 5, a movement of -3 must state before 5 and after
// 2, and it leaves a balance of 2. One stating before 4 is refused, and a quantity of -6 fails the
// guard or the after_quantity CHECK, which keeps balances from going below 0.
std::string schema_creation_script() {
  return "BEGIN IMMEDIATE; " + std::string(kCreationScript) + " COMMIT;";
}

// The migration expects product_identity to exist and foundation_identity not to, since the first
// rename fails otherwise. It also expects inventory_lines to have no notes column and none of the
// new tables or indexes to exist yet.
std::string schema_migration_script() {
  // This uses the same wrapping as the creation script, so the string begins "BEGIN IMMEDIATE;
  // ALTER TABLE product_identity" and ends "('email','');\n COMMIT;". SQLite runs ALTER, CREATE
  // and DROP inside a transaction like any other statement, so the rebuilt identity table, the new
  // tables, the column, the indexes and the settings rows all commit together.
  return "BEGIN IMMEDIATE; " + std::string(kMigrationScript) + " COMMIT;";
}

}  // namespace depot::database
