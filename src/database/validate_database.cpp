#include "database/validate_database.hpp"

#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <optional>
#include <string>
#include <string_view>

#include "database/schema_scripts.hpp"
#include "database/single_row.hpp"
#include "database/stored_types.hpp"

namespace depot::database {

namespace {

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

constexpr const char* kForeignProductTables =
    "SELECT count(*) FROM sqlite_master WHERE type='table' AND "
    "name IN('employees','attendance','payroll','payslips','salary_advances','leave_requests')";

constexpr const char* kTriggerCount =
    "SELECT count(*) FROM sqlite_master WHERE type='trigger' AND "
    "name IN('movement_guard','movement_balance','movement_no_update','movement_no_delete',"
    "'document_no_update','document_no_delete','audit_no_update','audit_no_delete')";

// True when the balances disagree with the ledger: some (product, warehouse)
// pair with movements has no balance row or one whose quantity differs from
// the sum of its movements, or some balance row without movements holds a
// quantity other than 0. One pass over the movements' pairs: once every pair
// with movements agrees, the balances other than 0 are exactly the pairs
// whose sum is not 0, unless some pair without movements holds stock, so
// counting both sides answers the second half.
constexpr const char* kLedgerMismatch =
    "SELECT total(b.quantity IS NULL OR b.quantity<>g.q)>0 OR total(g.q<>0)<>(SELECT count(*) FROM balances WHERE "
    "quantity<>0) FROM (SELECT product_id,warehouse_id,sum(quantity) AS q FROM movements GROUP BY "
    "product_id,warehouse_id) g LEFT JOIN balances b USING(product_id,warehouse_id)";

constexpr const char* kAdministratorRole =
    "SELECT EXISTS(SELECT 1 FROM roles WHERE id='admin' AND name='Administrator' AND active=1)";

// A file from outside names the role byte for byte, as the rule that gives it
// every permission reads it: restored under "ADMINISTRATOR" (which the
// column's own collation takes for the same name), it would leave nobody
// able to restore another backup. The program's own file keeps starting,
// so that its other users can go on working.
constexpr const char* kExactAdministratorRole =
    "SELECT EXISTS(SELECT 1 FROM roles WHERE id='admin' AND name='Administrator' COLLATE BINARY AND active=1)";

// SQLite's bookkeeping tables may appear in a sound file (AUTOINCREMENT,
// ANALYZE) and are never compared; every other object with a definition is.
constexpr const char* kSchemaObjects =
    "SELECT type,name,sql FROM sqlite_master WHERE sql IS NOT NULL AND NOT (type='table' AND "
    "name IN('sqlite_sequence','sqlite_stat1','sqlite_stat4')) ORDER BY type,name";

// The integrity check reports a page it could not read, with SQLite's code
// for the reason, as "unable to get the page. error code=N".
bool page_unread_for_storage(std::string_view report) {
  static constexpr std::string_view kUnread = "unable to get the page. error code=";
  for (auto at = report.find(kUnread); at != std::string_view::npos; at = report.find(kUnread, at + 1)) {
    int code = 0;
    const char* digits = report.data() + at + kUnread.size();
    if (std::from_chars(digits, report.data() + report.size(), code).ec == std::errc{} && is_storage_fault(code))
      return true;
  }
  return false;
}

Result<std::int64_t> identity_version(Connection& connection) {
  auto identity = query_product_identity(connection);
  if (!identity) return fail(check_failure(identity.error(), "INCOMPATIBLE_DATABASE"));
  if (!*identity) return fail("INCOMPATIBLE_DATABASE");
  auto application_id = query_single_row<std::int64_t>(connection, "PRAGMA application_id", {});
  if (!application_id) return fail(check_failure(application_id.error(), "INCOMPATIBLE_DATABASE"));
  if (!*application_id) return fail("INCOMPATIBLE_DATABASE");
  const auto& [product, version] = **identity;
  if (product != kProductLiteral || (version != 1 && version != 2) || std::get<0>(**application_id) != kApplicationId)
    return fail("INCOMPATIBLE_DATABASE");
  return version;
}

Result<void> check_integrity(Connection& connection) {
  auto first = query_single_row<std::string>(connection, "PRAGMA integrity_check", {});
  if (!first) return fail(check_failure(first.error(), "INVALID_BACKUP"));
  if (!*first) return fail("INVALID_BACKUP");
  if (const std::string& report = std::get<0>(**first); report != "ok")
    return fail(page_unread_for_storage(report) ? "STORAGE_ERROR" : "INVALID_BACKUP");
  auto foreign_keys = connection.prepare("PRAGMA foreign_key_check");
  if (!foreign_keys) return fail(check_failure(foreign_keys.error(), "INVALID_BACKUP"));
  auto row = foreign_keys->step();
  if (!row) return fail(check_failure(row.error(), "INVALID_BACKUP"));
  if (*row) return fail("INVALID_BACKUP");
  return {};
}

Result<void> check_structure(Connection& connection) {
  auto foreign = query_count(connection, kForeignProductTables, {});
  if (!foreign) return fail(check_failure(foreign.error(), "INVALID_BACKUP"));
  if (*foreign > 0) return fail("INCOMPATIBLE_DATABASE");
  for (const char* probe : kColumnProbes) {
    if (auto prepared = connection.prepare(probe); !prepared)
      return fail(check_failure(prepared.error(), "INVALID_BACKUP"));
  }
  auto triggers = query_count(connection, kTriggerCount, {});
  if (!triggers) return fail(check_failure(triggers.error(), "INVALID_BACKUP"));
  if (*triggers != 8) return fail("INVALID_BACKUP");
  auto mismatch = query_exists(connection, kLedgerMismatch, {});
  if (!mismatch) return fail(check_failure(mismatch.error(), "INVALID_BACKUP"));
  if (*mismatch) return fail("INVALID_BACKUP");
  return {};
}

// Validation reads every page of the file, some of them several times (the
// integrity check, then the foreign-key and ledger checks), so it runs with a
// page cache large enough to keep most of a big file between those reads; the
// connection's own size is put back afterwards.
class LargePageCache {
 public:
  explicit LargePageCache(Connection& connection) : connection_(connection) {
    auto size = connection_.prepare("PRAGMA cache_size");
    if (!size || !size->step().value_or(false)) return;
    previous_ = size->column_int(0);
    if (!connection_.exec("PRAGMA cache_size=" + std::to_string(kValidationCacheKiB))) previous_.reset();
  }
  LargePageCache(const LargePageCache&) = delete;
  LargePageCache& operator=(const LargePageCache&) = delete;
  ~LargePageCache() {
    if (previous_) (void)connection_.exec("PRAGMA cache_size=" + std::to_string(*previous_));
  }

 private:
  static constexpr std::int64_t kValidationCacheKiB = -262144;  // 256 MiB, as a negative size in KiB
  Connection& connection_;
  std::optional<std::int64_t> previous_;
};

}  // namespace

Error check_failure(const DbError& error, Error code) {
  return is_storage_fault(error.code) ? "STORAGE_ERROR" : std::move(code);
}

int memory_database_flags() { return SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX; }

Result<Connection> reference_database(std::int64_t version) {
  auto reference = Connection::open(":memory:", memory_database_flags());
  if (!reference) return fail("STORAGE_ERROR");
  if (!reference->exec(std::string(kCreationScript))) return fail("STORAGE_ERROR");
  if (version == 2 && !reference->exec(std::string(kMigrationScript))) return fail("STORAGE_ERROR");
  return std::move(*reference);
}

DbResult<std::vector<SchemaObject>> list_schema_objects(Connection& connection) {
  auto statement = connection.cached(kSchemaObjects);
  if (!statement) return std::unexpected(statement.error());
  std::vector<SchemaObject> objects;
  for (;;) {
    auto row = (*statement)->step();
    if (!row) return std::unexpected(row.error());
    if (!*row) break;
    SchemaObject object;
    for (auto [index, field] : {std::pair{0, &object.type}, {1, &object.name}, {2, &object.sql}}) {
      auto text = read_text_column(**statement, index);
      if (!text) return std::unexpected(text.error());
      *field = std::move(*text);
    }
    objects.push_back(std::move(object));
  }
  return objects;
}

Result<void> validate_database(Connection& connection, FileOrigin origin) {
  LargePageCache cache(connection);
  const std::int64_t version = DEPOT_TRY(identity_version(connection));
  DEPOT_TRY_VOID(check_integrity(connection));
  DEPOT_TRY_VOID(check_structure(connection));
  auto reference = DEPOT_TRY(reference_database(version));
  auto actual = list_schema_objects(connection);
  if (!actual) return fail(check_failure(actual.error(), "INVALID_BACKUP"));
  auto expected = list_schema_objects(reference);
  if (!expected) return fail("STORAGE_ERROR");
  if (*actual != *expected) return fail("INCOMPATIBLE_DATABASE");
  if (origin == FileOrigin::outside) DEPOT_TRY_VOID(check_stored_types(connection, reference));
  reference.close();
  auto administrator =
      query_exists(connection, origin == FileOrigin::outside ? kExactAdministratorRole : kAdministratorRole, {});
  if (!administrator) return fail(check_failure(administrator.error(), "INVALID_BACKUP"));
  if (!*administrator) return fail("INVALID_BACKUP");
  return {};
}

}  // namespace depot::database
