/*
 * Builds the INSERT or UPDATE text of catalog.save from the entity's field columns, so the bound
 * values must follow field order with the id first. A user gets an extra password_hash column on
 * insert and a separate hash update on edit. After either write, the entity's touch statement,
 * when it has one, stamps the row.
 */
#include "engine/catalog_record_write.hpp"

#include <string>

#include "database/sql_fragments.hpp"
#include "engine/catalog_fields.hpp"
#include "engine/catalog_queries.hpp"
#include "engine/helpers.hpp"
#include "engine/password.hpp"

namespace depot {

namespace {

std::vector<std::string> field_columns(const CatalogEntity& entity) {
  std::vector<std::string> columns;
  for (const CatalogField& field : entity.fields) columns.emplace_back(field.column);
  return columns;
}

// The password is read by the required-text rule (so it is trimmed and a
// blank one refused) and only its hash is kept.
Result<std::string> password_hash_of(const Json& record) {
  const std::string password = DEPOT_TRY(required_string(record, "password"));
  return hash_password(password);
}

Result<void> insert_record(database::Connection& connection, const CatalogEntity& entity,
                           std::vector<database::SqlValue> values, const Json& record) {
  std::vector<std::string> columns = field_columns(entity);
  // With the id first, placeholders ?1..?n line up with values. For units, id, name, code, notes
  // and active take ?1 to ?5.
  columns.insert(columns.begin(), "id");
  if (entity.name == "users") {
    columns.emplace_back("password_hash");
    // The hash is appended last, matching the password_hash column added just above.
    values.emplace_back(DEPOT_TRY(password_hash_of(record)));
  }
  const std::string sql = "INSERT INTO " + std::string(entity.name) + "(" + database::sql_list(columns) + ") VALUES(" +
                          database::sql_list(database::sql_placeholders(1, static_cast<int>(columns.size()))) + ")";
  DEPOT_TRY_VOID(execute_statement(connection, sql, values));
  return {};
}

Result<void> update_record(database::Connection& connection, const CatalogEntity& entity,
                           const std::vector<database::SqlValue>& values, const Json& record) {
  const std::string sql = "UPDATE " + std::string(entity.name) + " SET " +
                          database::sql_list(database::sql_assignments(field_columns(entity))) + " WHERE id=?1";
  DEPOT_TRY_VOID(execute_statement(connection, sql, values));
  if (entity.name != "users") return {};
  const Json& password = record_value(record, "password");
  // A missing or empty password keeps the stored hash. A blank but non-empty one reaches
  // password_hash_of and is refused there.
  if (!password.is_string() || password.get_ref<const std::string&>().empty()) return {};
  std::string hash = DEPOT_TRY(password_hash_of(record));
  DEPOT_TRY_VOID(execute_statement(connection, "UPDATE users SET password_hash=?1 WHERE id=?2",
                                   {std::move(hash), values.front()}));
  return {};
}

}  // namespace

Result<void> write_catalog_record(database::Connection& connection, const CatalogEntity& entity, bool existing,
                                  std::vector<database::SqlValue> values, const Json& record) {
  // The id is copied before values may be moved into insert_record, so the touch statement can
  // still bind it.
  const database::SqlValue id = values.front();
  if (existing) {
    DEPOT_TRY_VOID(update_record(connection, entity, values, record));
  } else {
    DEPOT_TRY_VOID(insert_record(connection, entity, std::move(values), record));
  }
  // This runs after both insert and update, so a new product or warehouse is stamped too.
  if (!entity.touch_sql.empty()) DEPOT_TRY_VOID(execute_statement(connection, std::string(entity.touch_sql), {id}));
  return {};
}

}  // namespace depot
