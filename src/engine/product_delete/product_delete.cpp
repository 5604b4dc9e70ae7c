#include "engine/product_delete/product_delete.hpp"

#include <sqlite3.h>

#include <vector>

#include "database/single_row.hpp"
#include "engine/catalog_queries.hpp"
#include "engine/helpers.hpp"

namespace depot {

namespace {

struct ProductReference {
  std::string table;
  std::string from_column;
  std::string to_column;  // empty when the key refers to the primary key
};

Result<std::vector<std::string>> list_tables(database::Connection& connection) {
  const Json rows = DEPOT_TRY(
      query_json(connection, "SELECT name FROM sqlite_master WHERE type='table' AND name NOT LIKE 'sqlite_%'", {}));
  std::vector<std::string> tables;
  for (const Json& row : rows) {
    if (!row["name"].is_string()) return fail("STORAGE_ERROR");
    tables.push_back(row["name"].get<std::string>());
  }
  return tables;
}

// The foreign keys of one table that refer to products, in the order the
// database lists them.
Result<std::vector<ProductReference>> product_references(database::Connection& connection, const std::string& table) {
  auto statement = DEPOT_TRY(mapped(connection.prepare("PRAGMA foreign_key_list(" + quote_identifier(table) + ")")));
  int table_column = -1, from_column = -1, to_column = -1;
  for (int i = 0; i < statement.column_count(); ++i) {
    const std::string name = statement.column_name(i);
    if (name == "table") table_column = i;
    if (name == "from") from_column = i;
    if (name == "to") to_column = i;
  }
  if (table_column < 0 || from_column < 0 || to_column < 0) return fail("STORAGE_ERROR");

  std::vector<ProductReference> references;
  while (true) {
    if (!DEPOT_TRY(mapped(statement.step()))) break;
    // Keys to any other table are skipped.
    if (statement.column_text(table_column) != "products") continue;
    // A NULL target column means the key refers to the primary key.
    std::string target = statement.column_type(to_column) == SQLITE_NULL ? "" : statement.column_text(to_column);
    references.push_back({table, statement.column_text(from_column), std::move(target)});
  }
  return references;
}

std::string history_question(const ProductReference& reference) {
  const std::string to = reference.to_column.empty() ? "id" : reference.to_column;
  // A balance row at 0 is not history: it is removed with the product.
  const char* condition = reference.table == "balances" ? " AND t.quantity<>0" : "";
  // For table movements, column product_id and an empty target this gives SELECT EXISTS(SELECT 1
  // FROM "movements" t JOIN products p ON t."product_id"=p."id" WHERE p.id=?1).
  return "SELECT EXISTS(SELECT 1 FROM " + quote_identifier(reference.table) + " t JOIN products p ON t." +
         quote_identifier(reference.from_column) + "=p." + quote_identifier(to) + " WHERE p.id=?1" + condition + ")";
}

Result<void> ensure_no_history(database::Connection& connection, const std::string& id) {
  for (const std::string& table : DEPOT_TRY(list_tables(connection))) {
    for (const ProductReference& reference : DEPOT_TRY(product_references(connection, table))) {
      if (DEPOT_TRY(mapped(database::query_product_referenced(connection, history_question(reference), id))))
        return fail("PRODUCT_HAS_HISTORY");
    }
  }
  return {};
}

}  // namespace

std::string quote_identifier(std::string_view identifier) {
  std::string quoted = "\"";
  for (char c : identifier) {
    // a"b becomes "a""b".
    if (c == '"') quoted += '"';
    quoted += c;
  }
  quoted += '"';
  return quoted;
}

EngineResult delete_product(AppState& state, const SessionUser& user, const Json& args) {
  // Only the JSON value true confirms; 1 or the text "true" do not.
  const auto confirmed = args.is_object() ? args.find("confirmed") : args.end();
  if (confirmed == args.end() || !confirmed->is_boolean() || !confirmed->get<bool>()) return fail("CONFIRM_REQUIRED");
  const std::string id = DEPOT_TRY(required_string(args, "id"));

  auto& connection = state.connection;
  // The existence check, the history checks and both deletes run in this one transaction, so a
  // failure leaves nothing deleted.
  auto transaction = DEPOT_TRY(begin_immediate(connection));
  if (!DEPOT_TRY(mapped(database::query_product_exists(connection, id)))) return fail("NOT_FOUND");
  DEPOT_TRY_VOID(ensure_no_history(connection, id));
  // The zero balances, which the history check skips, are removed before the product row they
  // refer to.
  DEPOT_TRY_VOID(execute_statement(connection, "DELETE FROM balances WHERE product_id=?1 AND quantity=0", {id}));
  DEPOT_TRY_VOID(execute_statement(connection, "DELETE FROM products WHERE id=?1", {id}));
  // Any count of deleted rows other than one answers NOT_FOUND and skips the commit.
  if (connection.changes() != 1) return fail("NOT_FOUND");
  DEPOT_TRY_VOID(write_audit(connection, user.id, "PRODUCT_DELETED", id));
  DEPOT_TRY_VOID(commit(transaction));
  return Json{{"ok", true}};
}

}  // namespace depot
