#include "engine/stock_queries.hpp"

#include <sqlite3.h>

#include <vector>

#include "engine/storage_error.hpp"

namespace depot {

namespace {

using database::CachedStatement;
using database::SqlValue;

// Prepares through the cache, binds and steps once: the lease positioned on
// the first row, or none when the question finds no row.
Result<std::optional<CachedStatement>> first_row(database::Connection& connection, const std::string& sql,
                                                 const std::vector<SqlValue>& params) {
  auto statement = connection.cached(sql);
  if (!statement) return storage_failure(statement.error());
  if (auto bound = (*statement)->bind_all(params); !bound) return storage_failure(bound.error());
  auto has_row = (*statement)->step();
  if (!has_row) return storage_failure(has_row.error());
  if (!*has_row) return std::optional<CachedStatement>{};
  return std::optional<CachedStatement>(std::move(*statement));
}

Result<std::int64_t> integer_column(const CachedStatement& row, int index) {
  if (row->column_type(index) != SQLITE_INTEGER) return fail("STORAGE_ERROR");
  return row->column_int(index);
}

Result<std::string> text_column(const CachedStatement& row, int index) {
  if (row->column_type(index) != SQLITE_TEXT) return fail("STORAGE_ERROR");
  return row->column_text(index);
}

// A SELECT EXISTS(...) question.
Result<bool> ask_exists(database::Connection& connection, const std::string& sql,
                        const std::vector<SqlValue>& params) {
  auto row = DEPOT_TRY(first_row(connection, sql, params));
  if (!row) return fail("STORAGE_ERROR");
  return DEPOT_TRY(integer_column(*row, 0)) != 0;
}

}  // namespace

Result<void> execute_statement(database::Connection& connection, const std::string& sql,
                               const std::vector<SqlValue>& values) {
  auto statement = connection.cached(sql);
  if (!statement) return storage_failure(statement.error());
  if (auto bound = (*statement)->bind_all(values); !bound) return storage_failure(bound.error());
  if (auto done = (*statement)->run(); !done) return storage_failure(done.error());
  return {};
}

Result<std::int64_t> query_balance_quantity(database::Connection& connection, std::string_view product_id,
                                            std::string_view warehouse_id) {
  auto row = DEPOT_TRY(first_row(connection, "SELECT quantity FROM balances WHERE product_id=?1 AND warehouse_id=?2",
                                 {std::string(product_id), std::string(warehouse_id)}));
  if (!row) return 0;
  return integer_column(*row, 0);
}

Result<bool> query_reference_taken(database::Connection& connection, std::string_view reference) {
  return ask_exists(connection,
                    "SELECT EXISTS(SELECT 1 FROM documents WHERE reference=?1) OR "
                    "EXISTS(SELECT 1 FROM inventories WHERE reference=?1)",
                    {std::string(reference)});
}

Result<std::optional<DocumentRequest>> query_document_request(database::Connection& connection,
                                                              std::string_view request_id) {
  auto row = DEPOT_TRY(first_row(connection, "SELECT document_id,fingerprint FROM document_requests WHERE request_id=?1",
                                 {std::string(request_id)}));
  if (!row) return std::optional<DocumentRequest>{};
  return DocumentRequest{DEPOT_TRY(text_column(*row, 0)), DEPOT_TRY(text_column(*row, 1))};
}

Result<std::string> query_document_reference(database::Connection& connection, std::string_view document_id) {
  auto row = DEPOT_TRY(
      first_row(connection, "SELECT reference FROM documents WHERE id=?1", {std::string(document_id)}));
  if (!row) return fail("STORAGE_ERROR");
  return text_column(*row, 0);
}

Result<InventoryHeader> query_inventory_header(database::Connection& connection, std::string_view inventory_id) {
  auto row = DEPOT_TRY(first_row(
      connection, "SELECT warehouse_id,reference,date,snapshot_sequence,status FROM inventories WHERE id=?1",
      {std::string(inventory_id)}));
  if (!row) return fail("STORAGE_ERROR");
  return InventoryHeader{DEPOT_TRY(text_column(*row, 0)), DEPOT_TRY(text_column(*row, 1)),
                         DEPOT_TRY(text_column(*row, 2)), DEPOT_TRY(integer_column(*row, 3)),
                         DEPOT_TRY(text_column(*row, 4))};
}

Result<bool> query_inventory_is_draft(database::Connection& connection, std::string_view inventory_id) {
  return ask_exists(connection, "SELECT EXISTS(SELECT 1 FROM inventories WHERE id=?1 AND status='draft')",
                    {std::string(inventory_id)});
}

Result<bool> query_movements_after_snapshot(database::Connection& connection, std::string_view warehouse_id,
                                            std::int64_t snapshot_sequence) {
  // The unary plus keeps SQLite off the warehouse indexes, so it walks only
  // the rowids above the snapshot instead of every movement of the warehouse.
  return ask_exists(connection, "SELECT EXISTS(SELECT 1 FROM movements WHERE +warehouse_id=?1 AND rowid>?2)",
                    {std::string(warehouse_id), snapshot_sequence});
}

}  // namespace depot
