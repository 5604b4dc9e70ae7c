/*
 * Implements backup, inspection and restore directly on SQLite handles, together with
 * plain_validate, the acceptance check they rely on. A backup goes through the online backup API
 * into a file created exclusively, and inspection opens a candidate read-only and validates it. A
 * restore first keeps a safety copy of the live database and stages the candidate in memory,
 * migrating a version 1 file there. It records the restore, validates the staged copy and only
 * then copies it over the live database.
 */
#include "support/plain_backup.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <random>
#include <vector>

#include "database/schema_scripts.hpp"
#include "support/database_generator.hpp"

namespace depot::bench {

namespace {

// Each probe is only prepared, never stepped: preparing fails when the table or one of the listed
// columns is missing, which is the whole test.
constexpr std::array<const char*, 15> kColumnProbes = {
    "SELECT id,sku,unit_id,purchase_price FROM products LIMIT 0",
    "SELECT product_id,warehouse_id,quantity FROM balances LIMIT 0",
    "SELECT id,document_id,before_quantity,after_quantity FROM movements LIMIT 0",
    "SELECT id,reference,kind,operator_id FROM documents LIMIT 0",
    "SELECT id,username,password_hash,role_id FROM users LIMIT 0",
    "SELECT id,name,permissions,active FROM roles LIMIT 0",
    "SELECT inventory_id,expected,counted FROM inventory_lines LIMIT 0",
    "SELECT id,warehouse_id,status FROM inventories LIMIT 0",
    "SELECT id,action,details FROM audit_logs LIMIT 0",
    "SELECT key,value FROM settings LIMIT 0",
    "SELECT id,code,active FROM warehouses LIMIT 0",
    "SELECT id,name,active FROM categories LIMIT 0",
    "SELECT id,code,active FROM units LIMIT 0",
    "SELECT id,name,ice FROM suppliers LIMIT 0",
    "SELECT id,name,ice FROM clients LIMIT 0",
};

// The first column of the first row as text; empty when there is none.
std::string first_text(sqlite3* db, const char* sql) {
  sqlite3_stmt* statement = nullptr;
  std::string text;
  // A failed prepare or step leaves the text empty, so the comparisons with "1", "0" or "ok" below
  // count any error as a failed check.
  if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) == SQLITE_OK && sqlite3_step(statement) == SQLITE_ROW) {
    const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
    if (bytes != nullptr) text.assign(bytes, static_cast<std::size_t>(sqlite3_column_bytes(statement, 0)));
  }
  sqlite3_finalize(statement);
  return text;
}

// True when the statement gives at least one row.
bool any_row(sqlite3* db, const char* sql) {
  sqlite3_stmt* statement = nullptr;
  const bool row = sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) == SQLITE_OK &&
                   sqlite3_step(statement) == SQLITE_ROW;
  sqlite3_finalize(statement);
  return row;
}

// Every schema object with a definition, but SQLite's own, as type, name and
// definition in that order.
std::vector<std::string> schema_of(sqlite3* db) {
  std::vector<std::string> objects;
  sqlite3_stmt* statement = nullptr;
  if (sqlite3_prepare_v2(db,
                         "SELECT type,name,sql FROM sqlite_master WHERE sql IS NOT NULL AND name NOT LIKE "
                         "'sqlite_%' ORDER BY type,name",
                         -1, &statement, nullptr) != SQLITE_OK)
    return objects;
  while (sqlite3_step(statement) == SQLITE_ROW) {
    for (int column = 0; column < 3; ++column) {
      const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
      objects.emplace_back(bytes != nullptr ? bytes : "");
    }
  }
  sqlite3_finalize(statement);
  return objects;
}

bool online_copy(sqlite3* from, sqlite3* into) {
  sqlite3_backup* backup = sqlite3_backup_init(into, "main", from, "main");
  if (backup == nullptr) return false;
  int rc;
  // Copies 100 pages per step until a step stops returning SQLITE_OK. A busy or locked step also
  // ends the loop; rc is then not SQLITE_DONE and the copy counts as failed.
  while ((rc = sqlite3_backup_step(backup, 100)) == SQLITE_OK) {
  }
  return sqlite3_backup_finish(backup) == SQLITE_OK && rc == SQLITE_DONE;
}

bool exec(sqlite3* db, const std::string& sql) { return sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK; }

bool record(sqlite3* db, const std::string& actor_id, const char* action) {
  // Its own generator, seeded from std::random_device, so audit ids differ between runs, unlike
  // the seeded generator of the database files.
  static std::mt19937_64 random{std::random_device{}()};
  const std::uint64_t a = random();
  return exec(db, "INSERT INTO audit_logs(id,actor_id,action,entity_id) VALUES('" + uuid_from(a, random()) + "','" +
                      actor_id + "','" + action + "','')");
}

sqlite3* open(const std::filesystem::path& path, int flags) {
  sqlite3* db = nullptr;
  // sqlite3_open_v2 can hand back a handle even when it fails, so it is closed here and the caller
  // only sees null.
  if (sqlite3_open_v2(path.c_str(), &db, flags, nullptr) != SQLITE_OK) {
    sqlite3_close_v2(db);
    return nullptr;
  }
  return db;
}

// A new file, never one that exists, copied from `live` and validated.
bool copy_into_new_file(sqlite3* live, const std::filesystem::path& target) {
  // O_EXCL makes creation fail when the target exists, so no existing file is overwritten; SQLite
  // then opens the empty file and the backup fills it.
  const int created = ::open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (created < 0) return false;
  ::close(created);
  sqlite3* copy = open(target, SQLITE_OPEN_READWRITE);
  const bool ok = copy != nullptr && online_copy(live, copy) && plain_validate(copy);
  sqlite3_close_v2(copy);
  return ok;
}

// An opened candidate that passes the checks of an inspection, or null.
sqlite3* open_candidate(const std::filesystem::path& candidate) {
  struct stat file {};
  // Only regular files up to 536870912 bytes are opened, and then read-only.
  if (::stat(candidate.c_str(), &file) != 0 || !S_ISREG(file.st_mode) || file.st_size > 536870912) return nullptr;
  sqlite3* db = open(candidate, SQLITE_OPEN_READONLY);
  if (db == nullptr) return nullptr;
  // Beyond the schema checks, a candidate needs an active user with the admin role.
  if (!plain_validate(db) ||
      first_text(db, "SELECT EXISTS(SELECT 1 FROM users WHERE role_id='admin' AND active=1)") != "1") {
    sqlite3_close_v2(db);
    return nullptr;
  }
  return db;
}

}  // namespace

bool plain_validate(sqlite3* db) {
  if (!exec(db, "PRAGMA cache_size=-262144")) return false;
  sqlite3_stmt* identity = nullptr;
  std::int64_t version = 0;
  bool ours = false;
  // The identity row must hold text and an integer: the product literal and schema version 1 or 2.
  // The version is used again below to pick the reference schema.
  if (sqlite3_prepare_v2(db, "SELECT product,schema_version FROM product_identity WHERE singleton=1", -1, &identity,
                         nullptr) == SQLITE_OK &&
      sqlite3_step(identity) == SQLITE_ROW && sqlite3_column_type(identity, 0) == SQLITE_TEXT &&
      sqlite3_column_type(identity, 1) == SQLITE_INTEGER) {
    const auto* product = reinterpret_cast<const char*>(sqlite3_column_text(identity, 0));
    version = sqlite3_column_int64(identity, 1);
    ours = database::kProductLiteral == product && (version == 1 || version == 2);
  }
  sqlite3_finalize(identity);
  if (!ours || first_text(db, "PRAGMA application_id") != std::to_string(database::kApplicationId)) return false;
  // integrity_check returns the single row "ok" for a sound file, and any row from
  // foreign_key_check is a dangling reference.
  if (first_text(db, "PRAGMA integrity_check") != "ok" || any_row(db, "PRAGMA foreign_key_check")) return false;
  if (first_text(db, "SELECT count(*) FROM sqlite_master WHERE type='table' AND name IN('employees','attendance',"
                     "'payroll','payslips','salary_advances','leave_requests')") != "0")
    return false;
  for (const char* probe : kColumnProbes) {
    sqlite3_stmt* statement = nullptr;
    const bool prepared = sqlite3_prepare_v2(db, probe, -1, &statement, nullptr) == SQLITE_OK;
    sqlite3_finalize(statement);
    if (!prepared) return false;
  }
  if (first_text(db, "SELECT count(*) FROM sqlite_master WHERE type='trigger' AND name IN('movement_guard',"
                     "'movement_balance','movement_no_update','movement_no_delete','document_no_update',"
                     "'document_no_delete','audit_no_update','audit_no_delete')") != "8")
    return false;
  // The pairs with movements against their balance rows, then the balance
  // rows without movements, which must hold 0.
  if (first_text(db, "SELECT EXISTS(SELECT 1 FROM (SELECT product_id,warehouse_id,sum(quantity) AS q FROM "
                     "movements GROUP BY product_id,warehouse_id) m LEFT JOIN balances b "
                     "USING(product_id,warehouse_id) WHERE b.quantity IS NULL OR b.quantity<>m.q) OR "
                     "EXISTS(SELECT 1 FROM balances b WHERE b.quantity<>0 AND NOT EXISTS(SELECT 1 FROM movements m "
                     "WHERE m.product_id=b.product_id AND m.warehouse_id=b.warehouse_id))") != "0")
    return false;
  // A reference schema is built in memory from the creation script, plus the migration script for
  // version 2. The file's schema must match it object for object.
  sqlite3* reference = open(":memory:", SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
  const bool built = reference != nullptr && exec(reference, std::string(database::kCreationScript)) &&
                     (version == 1 || exec(reference, std::string(database::kMigrationScript)));
  const bool same_schema = built && schema_of(db) == schema_of(reference);
  sqlite3_close_v2(reference);
  return same_schema &&
         first_text(db, "SELECT EXISTS(SELECT 1 FROM roles WHERE id='admin' AND name='Administrator' AND "
                        "active=1)") == "1";
}

bool plain_backup_create(sqlite3* live, const std::filesystem::path& target, const std::string& actor_id) {
  // The audit row goes into the live database after the copy, so the backup does not contain its
  // own BACKUP_CREATED row.
  return copy_into_new_file(live, target) && record(live, actor_id, "BACKUP_CREATED");
}

bool plain_safety_copy(sqlite3* live, const std::filesystem::path& target) { return copy_into_new_file(live, target); }

bool plain_backup_inspect(const std::filesystem::path& candidate) {
  sqlite3* db = open_candidate(candidate);
  // sqlite3_close_v2 accepts null, so the handle is closed whether or not the candidate passed.
  sqlite3_close_v2(db);
  return db != nullptr;
}

bool plain_backup_restore(sqlite3* live, const std::filesystem::path& candidate,
                          const std::filesystem::path& data_dir, const std::string& actor_id) {
  sqlite3* source = open_candidate(candidate);
  if (source == nullptr) return false;
  static std::mt19937_64 random{std::random_device{}()};
  const std::uint64_t a = random();
  sqlite3* staged = nullptr;
  // The safety copy of the live database comes first, as pre-restore-<random id>.db in the data
  // folder; if it cannot be made, nothing else runs.
  bool ok = plain_safety_copy(live, data_dir / ("pre-restore-" + uuid_from(a, random()) + ".db")) &&
            (staged = open(":memory:", SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE)) != nullptr &&
            online_copy(source, staged);
  // A version 1 candidate is migrated in the in-memory copy, which leaves the candidate file as it
  // was.
  if (ok && first_text(staged, "SELECT schema_version FROM product_identity WHERE singleton=1") == "1") {
    ok = exec(staged, "BEGIN IMMEDIATE;" + std::string(database::kMigrationScript) + "COMMIT;");
  }
  // The restore is recorded in the staged copy, so its audit row ends up in the restored database.
  // The live database is overwritten only after the staged copy passes plain_validate.
  ok = ok && record(staged, actor_id, "BACKUP_RESTORED") && plain_validate(staged) && online_copy(staged, live);
  sqlite3_close_v2(staged);
  sqlite3_close_v2(source);
  return ok;
}

}  // namespace depot::bench
