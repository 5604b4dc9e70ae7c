/*
 * Applies products.import: after the confirmation check it opens an immediate transaction, judges
 * the CSV again with judge_product_import and walks the verdicts in file order. Skip and reject
 * verdicts are only counted, while create and update verdicts go through write_row, which wraps
 * one upsert in its own savepoint so a failed row is undone and recorded without losing earlier
 * rows. The counts and error list are both the reply and the audit details, written just before
 * the single commit.
 */
#include <string>
#include <vector>

#include "engine/catalog_fields.hpp"
#include "engine/helpers.hpp"
#include "engine/phase2/confirmation.hpp"
#include "engine/phase2/product_import.hpp"
#include "engine/storage_error.hpp"
#include "lib/request_command.hpp"

namespace depot {

namespace {

// One statement for both actions: an existing product keeps its description,
// maximum, default warehouse and creation time.
const std::string kUpsertProduct =
    "INSERT INTO products(id,sku,barcode,name,category_id,unit_id,purchase_price,sale_price,minimum_stock,"
    "reorder_threshold,active,notes) VALUES(?1,?2,?3,?4,?5,?6,?7,?8,?9,?10,?11,?12) "
    "ON CONFLICT(id) DO UPDATE SET sku=excluded.sku,barcode=excluded.barcode,name=excluded.name,"
    "category_id=excluded.category_id,unit_id=excluded.unit_id,purchase_price=excluded.purchase_price,"
    "sale_price=excluded.sale_price,minimum_stock=excluded.minimum_stock,"
    "reorder_threshold=excluded.reorder_threshold,active=excluded.active,notes=excluded.notes,"
    "updated_at=CURRENT_TIMESTAMP";

// The action is fixed in the statement; ?3 receives the reply JSON, so the audit holds the same
// counts and errors the caller sees.
const std::string kInsertImportAudit =
    "INSERT INTO audit_logs(id,actor_id,action,details) VALUES(?1,?2,'PRODUCT_IMPORT',?3)";

// Any non-string, null included, binds as SQL NULL, so an empty barcode or a missing category that
// the row judge set to null writes NULL.
database::SqlValue text_value(const Json& value) {
  if (value.is_string()) return value.get<std::string>();
  return nullptr;
}

// Prices and quantities arrive as fixed-point integers from the row judge; anything else binds as
// NULL.
database::SqlValue integer_value(const Json& value) {
  if (value.is_number_integer()) return value.get<std::int64_t>();
  return nullptr;
}

// The order must match ?1..?12 in kUpsertProduct: id, five text columns, five integer columns,
// then notes. A change to the statement's column list needs the same change here.
std::vector<database::SqlValue> upsert_values(const std::string& id, const Json& record) {
  std::vector<database::SqlValue> values{id};
  for (const char* key : {"sku", "barcode", "name", "category_id", "unit_id"}) {
    values.push_back(text_value(record_value(record, key)));
  }
  for (const char* key : {"purchase_price", "sale_price", "minimum_stock", "reorder_threshold", "active"}) {
    values.push_back(integer_value(record_value(record, key)));
  }
  values.push_back(text_value(record_value(record, "notes")));
  return values;
}

struct ImportSummary {
  std::int64_t created = 0;
  std::int64_t updated = 0;
  std::int64_t skipped = 0;
  std::int64_t rejected = 0;
  Json errors = Json::array();

  // Both verdict rejections and failed writes pass through here, so `rejected` always equals the
  // number of entries in `errors`.
  void reject(std::int64_t row, const std::string& code) {
    errors.push_back({{"row", row}, {"error", code}});
    ++rejected;
  }
  Json to_json() const {
    return {{"created", created}, {"updated", updated}, {"skipped", skipped}, {"rejected", rejected},
            {"errors", errors}};
  }
};

// Writes one row inside its own savepoint. A failed write becomes the row's
// error and leaves no trace; a failed savepoint statement ends the import.
Result<void> write_row(database::Connection& connection, const ProductImportRow& row, ImportSummary& summary) {
  // An update verdict carries the matched product's id, so the upsert takes its ON CONFLICT
  // branch; a create verdict has a null id and gets a fresh one, so the upsert inserts.
  const Json& id_value = record_value(row.record, "id");
  const std::string id = id_value.is_string() ? id_value.get<std::string>() : DEPOT_TRY(new_id());
  DEPOT_TRY_VOID(mapped(connection.exec("SAVEPOINT import_row")));
  if (auto written = execute_statement(connection, kUpsertProduct, upsert_values(id, row.record)); !written) {
    // ROLLBACK TO leaves the savepoint open, so RELEASE is still needed; together they drop only
    // this row's change and keep earlier rows.
    DEPOT_TRY_VOID(mapped(connection.exec("ROLLBACK TO import_row; RELEASE import_row")));
    summary.reject(row.row, written.error());
    return {};
  }
  DEPOT_TRY_VOID(mapped(connection.exec("RELEASE import_row")));
  // Counted by the verdict, not by which branch the upsert took.
  ++(row.action == "create" ? summary.created : summary.updated);
  return {};
}

}  // namespace

EngineResult apply_product_import(AppState& state, const SessionUser& user, const Json& args) {
  DEPOT_TRY_VOID(require_confirmed(args));
  database::Connection& connection = state.connection;
  // Immediate mode takes the write lock at begin, so the judgement below and the writes see the
  // same rows.
  auto transaction = DEPOT_TRY(mapped(database::Transaction::begin(connection, database::TransactionMode::immediate)));
  // The verdicts applied are those of this preview, under the write lock.
  const ProductImportPreview preview = DEPOT_TRY(judge_product_import(connection, args));

  ImportSummary summary;
  for (const ProductImportRow& row : preview.rows) {
    if (row.action == "skip") {
      ++summary.skipped;
    } else if (row.action == "reject") {
      // judge_product_import sets an error on every reject verdict; the fallback code is never
      // reached from it.
      summary.reject(row.row, row.error.value_or("STORAGE_ERROR"));
    } else {
      // Only a failed savepoint statement comes back as an error here; returning skips the audit
      // and the commit.
      DEPOT_TRY_VOID(write_row(connection, row, summary));
    }
  }

  Json reply = summary.to_json();
  const std::string audit_id = DEPOT_TRY(new_id());
  DEPOT_TRY_VOID(execute_statement(connection, kInsertImportAudit, {audit_id, user.id, dump_json(reply)}));
  DEPOT_TRY_VOID(mapped(transaction.commit()));
  return reply;
}

}  // namespace depot
