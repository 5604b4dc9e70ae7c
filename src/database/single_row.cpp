/*
 * Answers single-row questions on top of query_single_row. Typed readers check each column's
 * SQLite storage class before reading it. Two private helpers turn the row tuple into one value or
 * into a struct. query_exists and query_count treat "no row" as an error for questions that must
 * always answer. Each fixed question only supplies its SQL text and parameters, so every one goes
 * through the connection's cached statement, steps once and is reset. Table names come only from
 * record_table_name's switch, and in-use SQL only from a switch on InUseKind.
 */
#include "database/single_row.hpp"

#include <sqlite3.h>

namespace depot::database {

namespace {

// The index is the zero-based column position. The same error covers a column of another storage
// class and an index past the row's last column.
DbError wrong_type(int index) { return DbError::access("column " + std::to_string(index) + " has an unexpected type"); }

// Three outcomes: a database or type error is passed on, no row becomes an empty optional, and a
// row yields its first and only column moved out of the tuple.
template <class T>
SingleRow<T> one_value(Connection& connection, const std::string& sql, const std::vector<SqlValue>& parameters) {
  auto row = query_single_row<T>(connection, sql, parameters);
  if (!row) return std::unexpected(row.error());
  if (!*row) return std::optional<T>{};
  return std::optional<T>(std::move(std::get<0>(**row)));
}

// Unpacks a row into a struct whose members follow the column order.
template <class Struct, class... Columns>
SingleRow<Struct> one_record(Connection& connection, const std::string& sql, const std::vector<SqlValue>& parameters) {
  // Columns must list the struct's member types in member order, because the tuple is spread into
  // aggregate initialisation by position. For UserProfile, five strings fill name, username,
  // role_id, role_name and permissions in that order.
  auto row = query_single_row<Columns...>(connection, sql, parameters);
  if (!row) return std::unexpected(row.error());
  if (!*row) return std::optional<Struct>{};
  return std::optional<Struct>(std::apply([](auto&&... values) { return Struct{std::move(values)...}; }, **row));
}

SqlValue text(std::string_view value) { return std::string(value); }
// An absent product id binds SQL NULL. `WHERE id=NULL` matches no product, so the subquery yields
// NULL and only active rows can pass the `IS` test.
SqlValue optional_text(std::optional<std::string_view> value) { return value ? text(*value) : SqlValue(nullptr); }

}  // namespace

DbResult<std::string> read_text_column(const Statement& statement, int index) {
  // The count is checked first so column_type is never asked about a column the row lacks. The
  // type test is strict: an INTEGER column holding the text '5' is refused rather than converted.
  if (index >= statement.column_count() || statement.column_type(index) != SQLITE_TEXT)
    return std::unexpected(wrong_type(index));
  return statement.column_text(index);
}

DbResult<std::int64_t> read_integer_column(const Statement& statement, int index) {
  if (index >= statement.column_count() || statement.column_type(index) != SQLITE_INTEGER)
    return std::unexpected(wrong_type(index));
  return statement.column_int(index);
}

DbResult<bool> read_boolean_column(const Statement& statement, int index) {
  auto value = read_integer_column(statement, index);
  if (!value) return std::unexpected(value.error());
  // Any non-zero integer reads as true, so a stored 2 or -1 gives true; only 0 gives false.
  return *value != 0;
}

DbResult<std::optional<std::int64_t>> read_optional_integer_column(const Statement& statement, int index) {
  // NULL is tested before the integer reader, which would refuse it. An index past the last column
  // falls through to that reader, which reports it.
  if (index < statement.column_count() && statement.column_type(index) == SQLITE_NULL)
    return std::optional<std::int64_t>{};
  auto value = read_integer_column(statement, index);
  if (!value) return std::unexpected(value.error());
  return std::optional(*value);
}

DbResult<bool> query_exists(Connection& connection, const std::string& sql, const std::vector<SqlValue>& parameters) {
  auto value = one_value<bool>(connection, sql, parameters);
  if (!value) return std::unexpected(value.error());
  // EXISTS and a plain count(*) always produce exactly one row, so reaching this means the SQL was
  // not such a question.
  if (!*value) return std::unexpected(DbError::access("no row"));
  return **value;
}

DbResult<std::int64_t> query_count(Connection& connection, const std::string& sql,
                                   const std::vector<SqlValue>& parameters) {
  auto value = one_value<std::int64_t>(connection, sql, parameters);
  if (!value) return std::unexpected(value.error());
  if (!*value) return std::unexpected(DbError::access("no row"));
  return **value;
}

SingleRow<std::string> query_product_unit_id(Connection& connection, std::string_view product_id) {
  return one_value<std::string>(connection, "SELECT unit_id FROM products WHERE id=?1", {text(product_id)});
}

SingleRow<std::string> query_document_reference(Connection& connection, std::string_view document_id) {
  return one_value<std::string>(connection, "SELECT reference FROM documents WHERE id=?1", {text(document_id)});
}

SingleRow<std::string> query_reversal_of(Connection& connection, std::string_view original_id) {
  return one_value<std::string>(connection, "SELECT reversal_id FROM reversals WHERE original_id=?1",
                                {text(original_id)});
}

// Unit codes and unit names are each unique, but one unit's code may be
// another's name: the code is asked first by an explicit order, so the answer
// never rests on the query plan. The unit found must be active, unless it is
// the given product's own unit.
SingleRow<std::string> query_unit_by_code_or_name(Connection& connection, std::string_view code_or_name,
                                                  std::optional<std::string_view> own_product_id) {
  // Worked case: unit A has code "kg" and unit B has name "KG". Both match, and the ORDER BY puts
  // A (code match 1) before B (0). LIMIT 1 picks A before the active test runs, so if A is
  // inactive and not the product's own unit the answer is no row, never B.
  return one_value<std::string>(
      connection,
      "SELECT id FROM (SELECT id,active FROM units WHERE code=?1 COLLATE NOCASE OR name=?1 COLLATE NOCASE"
      " ORDER BY (code=?1 COLLATE NOCASE) DESC LIMIT 1)"
      " WHERE active=1 OR id IS (SELECT unit_id FROM products WHERE id=?2)",
      {text(code_or_name), optional_text(own_product_id)});
}

SingleRow<std::string> query_category_by_name(Connection& connection, std::string_view name,
                                              std::optional<std::string_view> own_product_id) {
  // Matches the name ignoring ASCII case. A category whose name matches still yields no row if it
  // is inactive, unless it is the category of the product given as ?2.
  return one_value<std::string>(connection,
                                "SELECT id FROM categories WHERE name=?1 COLLATE NOCASE"
                                " AND (active=1 OR id IS (SELECT category_id FROM products WHERE id=?2))",
                                {text(name), optional_text(own_product_id)});
}

SingleRow<std::string> query_product_by_sku(Connection& connection, std::string_view sku) {
  // NOCASE folds only ASCII letters, so "ab-1" finds "AB-1" but accented letters must match
  // exactly. The same holds for barcodes below.
  return one_value<std::string>(connection, "SELECT id FROM products WHERE sku=?1 COLLATE NOCASE", {text(sku)});
}

SingleRow<std::string> query_product_by_barcode(Connection& connection, std::string_view barcode) {
  return one_value<std::string>(connection, "SELECT id FROM products WHERE barcode=?1 COLLATE NOCASE", {text(barcode)});
}

SingleRow<std::string> query_active_user_role(Connection& connection, std::string_view user_id) {
  // An inactive user and an unknown user both give no row, so the caller cannot tell them apart
  // from this answer.
  return one_value<std::string>(connection, "SELECT role_id FROM users WHERE id=?1 AND active=1", {text(user_id)});
}

SingleRow<UserProfile> query_user_profile(Connection& connection, std::string_view user_id) {
  // The inner join with both active tests means an active user whose role is inactive, or whose
  // role row is missing, also gives no row.
  return one_record<UserProfile, std::string, std::string, std::string, std::string, std::string>(
      connection,
      "SELECT u.name,u.username,u.role_id,r.name,r.permissions FROM users u JOIN roles r ON r.id=u.role_id "
      "WHERE u.id=?1 AND u.active=1 AND r.active=1",
      {text(user_id)});
}

SingleRow<InventoryHeader> query_inventory_header(Connection& connection, std::string_view inventory_id) {
  // The columns are listed in InventoryHeader's member order. snapshot_sequence must be stored as
  // INTEGER, or the whole row is a type error.
  return one_record<InventoryHeader, std::string, std::string, std::string, std::int64_t, std::string>(
      connection, "SELECT warehouse_id,reference,date,snapshot_sequence,status FROM inventories WHERE id=?1",
      {text(inventory_id)});
}

SingleRow<LoginCredentials> query_login_credentials(Connection& connection, std::string_view username) {
  return one_record<LoginCredentials, std::string, std::string>(
      connection, "SELECT id,password_hash FROM users WHERE username=?1 COLLATE NOCASE AND active=1", {text(username)});
}

SingleRow<DocumentRequest> query_document_request(Connection& connection, std::string_view request_id) {
  return one_record<DocumentRequest, std::string, std::string>(
      connection, "SELECT document_id,fingerprint FROM document_requests WHERE request_id=?1", {text(request_id)});
}

SingleRow<ProductUnitAndMaximum> query_product_unit_and_maximum(Connection& connection, std::string_view product_id) {
  // A NULL maximum_stock reads as an empty optional, meaning no maximum. A non-integer value there
  // is an error.
  return one_record<ProductUnitAndMaximum, std::string, std::optional<std::int64_t>>(
      connection, "SELECT unit_id,maximum_stock FROM products WHERE id=?1", {text(product_id)});
}

SingleRow<ProductIdentity> query_product_identity(Connection& connection) {
  // Only the row with singleton=1 is read, and no parameters are bound.
  return one_record<ProductIdentity, std::string, std::int64_t>(
      connection, "SELECT product,schema_version FROM product_identity WHERE singleton=1", {});
}

SingleRow<std::int64_t> query_balance_quantity(Connection& connection, std::string_view product_id,
                                               std::string_view warehouse_id) {
  // Keeps "no balance row" (empty optional) apart from a stored 0; the caller treats both as zero.
  return one_value<std::int64_t>(connection, "SELECT quantity FROM balances WHERE product_id=?1 AND warehouse_id=?2",
                                 {text(product_id), text(warehouse_id)});
}

DbResult<bool> query_active_admin_user_exists(Connection& connection) {
  return query_exists(connection, "SELECT EXISTS(SELECT 1 FROM users WHERE role_id='admin' AND active=1)", {});
}

DbResult<bool> query_product_has_movements_import(Connection& connection, std::string_view product_id) {
  // Forwards unchanged, so both names give the same answer for the same product.
  return query_product_has_movements(connection, product_id);
}

DbResult<bool> query_product_has_movements(Connection& connection, std::string_view product_id) {
  return query_exists(connection, "SELECT EXISTS(SELECT 1 FROM movements WHERE product_id=?1)", {text(product_id)});
}

DbResult<bool> query_inventory_is_draft(Connection& connection, std::string_view inventory_id) {
  return query_exists(connection, "SELECT EXISTS(SELECT 1 FROM inventories WHERE id=?1 AND status='draft')",
                      {text(inventory_id)});
}

DbResult<bool> query_product_exists(Connection& connection, std::string_view product_id) {
  return query_exists(connection, "SELECT EXISTS(SELECT 1 FROM products WHERE id=?1)", {text(product_id)});
}

DbResult<bool> query_document_is_reversal(Connection& connection, std::string_view document_id) {
  return query_exists(connection, "SELECT EXISTS(SELECT 1 FROM reversals WHERE reversal_id=?1)", {text(document_id)});
}

DbResult<bool> query_product_has_stock(Connection& connection, std::string_view product_id) {
  // Counts any non-zero balance of the product in any warehouse, negative quantities included.
  return query_reference_in_use(connection, InUseKind::product, product_id);
}

DbResult<bool> query_movements_after_snapshot(Connection& connection, std::string_view warehouse_id,
                                              std::int64_t snapshot_sequence) {
  // The unary plus keeps SQLite off the warehouse indexes: it walks only the
  // rowids above the snapshot, not every movement the warehouse ever had.
  return query_exists(connection, "SELECT EXISTS(SELECT 1 FROM movements WHERE +warehouse_id=?1 AND rowid>?2)",
                      {text(warehouse_id), snapshot_sequence});
}

DbResult<std::int64_t> query_table_count(Connection& connection) {
  // "_" is escaped: unescaped it matches any character, so a foreign table
  // such as "sqliteData" would count as internal.
  return query_count(connection,
                     "SELECT count(*) FROM sqlite_master WHERE type='table' AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\'",
                     {});
}

std::string_view record_table_name(RecordTable table) {
  switch (table) {
    case RecordTable::roles:
      return "roles";
    case RecordTable::users:
      return "users";
    case RecordTable::categories:
      return "categories";
    case RecordTable::units:
      return "units";
    case RecordTable::warehouses:
      return "warehouses";
    case RecordTable::suppliers:
      return "suppliers";
    case RecordTable::clients:
      return "clients";
    case RecordTable::products:
      return "products";
  }
  // Reached only for a value outside the listed enumerators, such as one made by a cast, so a
  // table name is always returned.
  return "products";
}

DbResult<bool> query_record_exists(Connection& connection, RecordTable table, std::string_view id) {
  // The table name is spliced into the text, and the id is only ever bound as ?1.
  return query_exists(
      connection, "SELECT EXISTS(SELECT 1 FROM " + std::string(record_table_name(table)) + " WHERE id=?1)", {text(id)});
}

DbResult<bool> query_reference_active(Connection& connection, RecordTable table, std::string_view id) {
  return query_exists(
      connection, "SELECT EXISTS(SELECT 1 FROM " + std::string(record_table_name(table)) + " WHERE id=?1 AND active=1)",
      {text(id)});
}

DbResult<bool> query_reference_in_use(Connection& connection, InUseKind kind, std::string_view id) {
  const char* sql = "";
  switch (kind) {
    case InUseKind::unit:
      sql = "SELECT EXISTS(SELECT 1 FROM products WHERE unit_id=?1 AND active=1)";
      break;
    case InUseKind::category:
      sql = "SELECT EXISTS(SELECT 1 FROM products WHERE category_id=?1 AND active=1)";
      break;
    case InUseKind::role:
      sql = "SELECT EXISTS(SELECT 1 FROM users WHERE role_id=?1 AND active=1)";
      break;
    case InUseKind::warehouse:
      // A warehouse is in use while any product, active or not, has a quantity other than zero
      // there; rows holding exactly 0 do not count.
      sql = "SELECT EXISTS(SELECT 1 FROM balances WHERE warehouse_id=?1 AND quantity<>0)";
      break;
    case InUseKind::product:
      sql = "SELECT EXISTS(SELECT 1 FROM balances WHERE product_id=?1 AND quantity<>0)";
      break;
  }
  return query_exists(connection, sql, {text(id)});
}

DbResult<bool> query_catalog_in_use(Connection& connection, InUseKind kind, std::string_view id) {
  // Role and product questions are refused here with an access error before any SQL is prepared.
  if (kind != InUseKind::unit && kind != InUseKind::category && kind != InUseKind::warehouse)
    return std::unexpected(DbError::access("no catalogue in-use question for this kind"));
  return query_reference_in_use(connection, kind, id);
}

// The caller's SQL must take exactly one parameter, the product id as ?1, and return one row.
DbResult<bool> query_product_referenced(Connection& connection, const std::string& sql, std::string_view product_id) {
  return query_exists(connection, sql, {text(product_id)});
}

DbResult<std::int64_t> query_stock_count(Connection& connection, const std::string& sql,
                                         const std::vector<SqlValue>& parameters) {
  // The three count wrappers forward unchanged. A grouped query that returns no row therefore
  // fails with "no row" instead of giving 0.
  return query_count(connection, sql, parameters);
}

DbResult<std::int64_t> query_report_count(Connection& connection, const std::string& sql,
                                          const std::vector<SqlValue>& parameters) {
  return query_count(connection, sql, parameters);
}

DbResult<std::int64_t> query_ledger_count(Connection& connection, const std::string& sql,
                                          const std::vector<SqlValue>& parameters) {
  return query_count(connection, sql, parameters);
}

}  // namespace depot::database
