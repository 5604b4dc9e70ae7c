/*
 * Applies a reviewed master-data CSV import. apply_master_import requires confirmation, opens an
 * immediate transaction, repeats the review and refuses when its hash differs from the one sent.
 * Each row is then counted as skipped or rejected, or written through one upsert statement built
 * from the entity's columns. Each write runs in its own savepoint, so a failing row is recorded as
 * rejected without undoing the others. The summary is audited as JSON text and committed in the
 * same transaction before it is returned.
 */
#include <cstdint>
#include <string>
#include <vector>

#include "database/sql_fragments.hpp"
#include "engine/catalog_fields.hpp"
#include "engine/helpers.hpp"
#include "engine/master_import/master_import.hpp"
#include "engine/phase2/confirmation.hpp"
#include "engine/storage_error.hpp"
#include "lib/request_command.hpp"

namespace depot {

namespace {

// The written columns: the CSV fields, and for clients the contact person,
// which has no CSV column but is carried over from the stored record.
std::vector<std::string> upsert_columns(MasterEntity entity) {
  std::vector<std::string> columns;
  for (const MasterColumn& column : master_header_aliases(entity)) columns.emplace_back(column.field);
  // Contact goes after the CSV fields, in the same order master_row_params binds the values.
  if (entity == MasterEntity::clients) columns.emplace_back("contact");
  return columns;
}

// One statement for both actions: an update assigns only the listed columns,
// so the id and a warehouse's creation time stay.
std::string upsert_statement(MasterEntity entity) {
  const std::vector<std::string> columns = upsert_columns(entity);
  // The parameter count is the columns plus the leading id; for example, 4 for a category's name,
  // notes and active.
  const int parameters = static_cast<int>(columns.size()) + 1;
  std::string sql = "INSERT INTO " + std::string(master_entity_name(entity)) + "(id," + database::sql_list(columns) +
                    ") VALUES(" + database::sql_list(database::sql_placeholders(1, parameters)) +
                    ") ON CONFLICT(id) DO UPDATE SET " + database::sql_list(database::sql_upsert_assignments(columns));
  // The assignment is appended after the SET list, so it applies only when an existing warehouse
  // is updated.
  if (entity == MasterEntity::warehouses) sql += ",updated_at=CURRENT_TIMESTAMP";
  return sql;
}

std::vector<database::SqlValue> master_row_params(MasterEntity entity, const std::string& id, const Json& record) {
  // Parameter 1 is the id, and the rest follow upsert_columns order so they line up with the
  // placeholders.
  std::vector<database::SqlValue> values{id};
  for (const std::string& column : upsert_columns(entity)) {
    const Json& value = record_value(record, column);
    if (column == "active") {
      // A non-integer active falls back to 1, and any non-string field falls back to empty text;
      // for example, a null contact carried from a stored client is written as empty text.
      values.emplace_back(value.is_number_integer() ? value.get<std::int64_t>() : std::int64_t{1});
    } else {
      values.emplace_back(value.is_string() ? value.get<std::string>() : std::string{});
    }
  }
  return values;
}

std::string_view audit_action(MasterEntity entity) {
  switch (entity) {
    case MasterEntity::categories: return "CATEGORY_IMPORT";
    case MasterEntity::warehouses: return "WAREHOUSE_IMPORT";
    case MasterEntity::suppliers: return "SUPPLIER_IMPORT";
    case MasterEntity::clients: return "CLIENT_IMPORT";
  }
  return "";
}

// Counts for the reply: valid is derived as total minus rejected, and existing counts recognised
// rows under every action, so it overlaps the other counts.
struct MasterImportSummary {
  std::int64_t total = 0;
  std::int64_t existing = 0;
  std::int64_t created = 0;
  std::int64_t updated = 0;
  std::int64_t skipped = 0;
  std::int64_t rejected = 0;
  Json errors = Json::array();

  // Rejections from the review and failed writes share one errors list, each tagged with its CSV
  // row number.
  void reject(const Json& row, const std::string& code) {
    errors.push_back({{"row", row}, {"error", code}});
    ++rejected;
  }
  Json to_json() const {
    return {{"total", total},     {"valid", total - rejected}, {"existing", existing}, {"created", created},
            {"updated", updated}, {"skipped", skipped},        {"rejected", rejected}, {"errors", errors}};
  }
};

// Writes one row inside its own savepoint. A failed write becomes the row's
// error and leaves no trace; a failed savepoint statement ends the import.
Result<void> write_row(database::Connection& connection, MasterEntity entity, const std::string& sql,
                       const Json& row, MasterImportSummary& summary) {
  const Json& record = row["record"];
  const Json& id_value = record_value(record, "id");
  // A reviewed create carries a null id, so a fresh id is drawn; an update reuses the stored id
  // and takes the ON CONFLICT branch.
  const std::string id = id_value.is_string() ? id_value.get<std::string>() : DEPOT_TRY(new_id());
  DEPOT_TRY_VOID(mapped(connection.exec("SAVEPOINT master_import_row")));
  if (auto written = execute_statement(connection, sql, master_row_params(entity, id, record)); !written) {
    // Rolling back to the savepoint undoes only this row's write, and RELEASE removes the
    // savepoint so the next row can open one under the same name.
    DEPOT_TRY_VOID(mapped(connection.exec("ROLLBACK TO master_import_row; RELEASE master_import_row")));
    summary.reject(row["row"], written.error());
    return {};
  }
  DEPOT_TRY_VOID(mapped(connection.exec("RELEASE master_import_row")));
  // Any action other than create counts as updated, because skip and reject rows never reach
  // write_row.
  ++(row["action"] == "create" ? summary.created : summary.updated);
  return {};
}

}  // namespace

EngineResult apply_master_import(AppState& state, const SessionUser& user, MasterEntity entity, const Json& args) {
  DEPOT_TRY_VOID(require_confirmed(args));
  const Json& review_hash = record_value(args, "review_hash");
  // A missing or non-string hash is treated like an unconfirmed call.
  if (!review_hash.is_string()) return fail("CONFIRM_REQUIRED");
  database::Connection& connection = state.connection;
  auto transaction = DEPOT_TRY(mapped(database::Transaction::begin(connection, database::TransactionMode::immediate)));
  // Applied only when the review made now, under the write lock, is the one
  // the user looked at.
  const Json review = DEPOT_TRY(preview_master_import(connection, entity, args));
  // A change in the file, the policy, or the stored records the rows depend on alters the hash,
  // and the import stops before any write.
  if (review["review_hash"] != review_hash) return fail("MASTER_REVIEW_CHANGED");

  const Json& rows = review["rows"];
  MasterImportSummary summary;
  summary.total = static_cast<std::int64_t>(rows.size());
  const std::string sql = upsert_statement(entity);
  for (const Json& row : rows) {
    if (row["existing"] == true) ++summary.existing;
    const Json& action = row["action"];
    if (action == "skip") {
      ++summary.skipped;
    } else if (action == "reject") {
      // A reject verdict without a string error is recorded as STORAGE_ERROR.
      summary.reject(row["row"], row["error"].is_string() ? row["error"].get<std::string>() : "STORAGE_ERROR");
    } else {
      // Only a failing savepoint statement or id draw leaves the loop; the call then returns
      // before the audit and the commit.
      DEPOT_TRY_VOID(write_row(connection, entity, sql, row, summary));
    }
  }

  Json reply = summary.to_json();
  // The audit detail is the summary's JSON text, the same object the caller receives.
  DEPOT_TRY_VOID(write_audit(connection, user.id, audit_action(entity), dump_json(reply)));
  DEPOT_TRY_VOID(mapped(transaction.commit()));
  return reply;
}

}  // namespace depot
