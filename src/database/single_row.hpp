#pragma once
// Single-row questions: one prepared statement, its parameters, the types of
// the columns to read; the answer is the first row's values, the no-row
// outcome (an empty optional) or the database error. Nothing here maps
// errors: callers map them (map_storage_error) and decide what "no row" means.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <vector>

#include "database/sqlite.hpp"

namespace depot::database {

// --- The generic question ------------------------------------------------

// Typed readers. std::string: the column must hold TEXT; std::int64_t: INTEGER;
// bool: INTEGER, 0 false and anything else true; std::optional<std::int64_t>:
// INTEGER or NULL (none). Any other storage class is an error.
DbResult<std::string> read_text_column(const Statement& statement, int index);
DbResult<std::int64_t> read_integer_column(const Statement& statement, int index);
DbResult<bool> read_boolean_column(const Statement& statement, int index);
DbResult<std::optional<std::int64_t>> read_optional_integer_column(const Statement& statement, int index);

template <class T>
DbResult<T> read_column(const Statement& statement, int index) {
  if constexpr (std::is_same_v<T, std::string>) {
    return read_text_column(statement, index);
  } else if constexpr (std::is_same_v<T, bool>) {
    return read_boolean_column(statement, index);
  } else if constexpr (std::is_same_v<T, std::int64_t>) {
    return read_integer_column(statement, index);
  } else {
    static_assert(std::is_same_v<T, std::optional<std::int64_t>>, "unsupported column type");
    return read_optional_integer_column(statement, index);
  }
}

namespace detail {
template <class... Columns, std::size_t... I>
DbResult<std::tuple<Columns...>> read_row(const Statement& statement, std::index_sequence<I...>) {
  std::optional<DbError> error;
  auto read_one = [&]<class T>(int index) -> T {
    auto value = read_column<T>(statement, index);
    if (value) return std::move(*value);
    if (!error) error = value.error();
    return T{};
  };
  // Braced initialisation reads the columns left to right.
  std::tuple<Columns...> row{read_one.template operator()<Columns>(static_cast<int>(I))...};
  if (error) return std::unexpected(*error);
  return row;
}
}  // namespace detail

// The current row's first columns, read in order by the typed readers: the
// first value of another storage class is the error.
template <class... Columns>
DbResult<std::tuple<Columns...>> read_columns(const Statement& statement) {
  return detail::read_row<Columns...>(statement, std::index_sequence_for<Columns...>{});
}

// Binds `parameters` to ?1, ?2, ... (their number must equal the statement's
// parameter count), steps once and reads the columns by position. The
// statement is reset afterwards; later rows are never read.
template <class... Columns>
DbResult<std::optional<std::tuple<Columns...>>> query_single_row(Statement& statement,
                                                                 const std::vector<SqlValue>& parameters) {
  struct ResetOnExit {
    Statement& statement;
    ~ResetOnExit() { statement.reset(); }
  } reset_on_exit{statement};
  if (auto bound = statement.bind_all(parameters); !bound) return std::unexpected(bound.error());
  auto has_row = statement.step();
  if (!has_row) return std::unexpected(has_row.error());
  if (!*has_row) return std::optional<std::tuple<Columns...>>{};
  auto row = detail::read_row<Columns...>(statement, std::index_sequence_for<Columns...>{});
  if (!row) return std::unexpected(row.error());
  return std::optional(std::move(*row));
}

// The same through the connection's statement cache.
template <class... Columns>
DbResult<std::optional<std::tuple<Columns...>>> query_single_row(Connection& connection, const std::string& sql,
                                                                 const std::vector<SqlValue>& parameters) {
  auto statement = connection.cached(sql);
  if (!statement) return std::unexpected(statement.error());
  return query_single_row<Columns...>(**statement, parameters);
}

// A question that always yields one row of one column (SELECT EXISTS(...),
// SELECT count(*) ...): no row is an error here.
DbResult<bool> query_exists(Connection& connection, const std::string& sql, const std::vector<SqlValue>& parameters);
DbResult<std::int64_t> query_count(Connection& connection, const std::string& sql,
                                   const std::vector<SqlValue>& parameters);

// --- The fixed questions ---------------------------------------------------

struct ProductIdentity {
  std::string product;
  std::int64_t schema_version = 0;
};
struct UserProfile {
  std::string name;
  std::string username;
  std::string role_id;
  std::string role_name;
  std::string permissions;  // JSON array text
};
struct InventoryHeader {
  std::string warehouse_id;
  std::string reference;
  std::string date;
  std::int64_t snapshot_sequence = 0;
  std::string status;
};
struct LoginCredentials {
  std::string id;
  std::string password_hash;
};
struct DocumentRequest {
  std::string document_id;
  std::string fingerprint;
};
struct ProductUnitAndMaximum {
  std::string unit_id;
  std::optional<std::int64_t> maximum_stock;
};

template <class T>
using SingleRow = DbResult<std::optional<T>>;

SingleRow<std::string> query_product_unit_id(Connection& connection, std::string_view product_id);
SingleRow<std::string> query_document_reference(Connection& connection, std::string_view document_id);
SingleRow<std::string> query_reversal_of(Connection& connection, std::string_view original_id);
// The product import's look-ups (ASCII case ignored): the unit whose code,
// else whose name, is the text; the category of that name. Each must be
// active, or be the own unit or category of `own_product_id` when one is given.
SingleRow<std::string> query_unit_by_code_or_name(Connection& connection, std::string_view code_or_name,
                                                  std::optional<std::string_view> own_product_id);
SingleRow<std::string> query_category_by_name(Connection& connection, std::string_view name,
                                              std::optional<std::string_view> own_product_id);
SingleRow<std::string> query_product_by_sku(Connection& connection, std::string_view sku);
SingleRow<std::string> query_product_by_barcode(Connection& connection, std::string_view barcode);
SingleRow<std::string> query_active_user_role(Connection& connection, std::string_view user_id);
SingleRow<UserProfile> query_user_profile(Connection& connection, std::string_view user_id);
SingleRow<InventoryHeader> query_inventory_header(Connection& connection, std::string_view inventory_id);
SingleRow<LoginCredentials> query_login_credentials(Connection& connection, std::string_view username);
SingleRow<DocumentRequest> query_document_request(Connection& connection, std::string_view request_id);
SingleRow<ProductUnitAndMaximum> query_product_unit_and_maximum(Connection& connection, std::string_view product_id);
SingleRow<ProductIdentity> query_product_identity(Connection& connection);
// No row means the pair has no balance yet (a quantity of 0 to the caller).
SingleRow<std::int64_t> query_balance_quantity(Connection& connection, std::string_view product_id,
                                               std::string_view warehouse_id);

DbResult<bool> query_active_admin_user_exists(Connection& connection);
DbResult<bool> query_product_has_movements_import(Connection& connection, std::string_view product_id);
DbResult<bool> query_product_has_movements(Connection& connection, std::string_view product_id);
DbResult<bool> query_inventory_is_draft(Connection& connection, std::string_view inventory_id);
DbResult<bool> query_product_exists(Connection& connection, std::string_view product_id);
DbResult<bool> query_document_is_reversal(Connection& connection, std::string_view document_id);
DbResult<bool> query_product_has_stock(Connection& connection, std::string_view product_id);
DbResult<bool> query_movements_after_snapshot(Connection& connection, std::string_view warehouse_id,
                                              std::int64_t snapshot_sequence);
DbResult<std::int64_t> query_table_count(Connection& connection);

// Tables whose rows have an `id` and an `active` column. Table names reach
// SQL only through this closed set, never from an argument's text.
enum class RecordTable { roles, users, categories, units, warehouses, suppliers, clients, products };
std::string_view record_table_name(RecordTable table);

// "SELECT EXISTS(SELECT 1 FROM <table> WHERE id=?1)"
DbResult<bool> query_record_exists(Connection& connection, RecordTable table, std::string_view id);
// "SELECT EXISTS(SELECT 1 FROM <table> WHERE id=?1 AND active=1)"
DbResult<bool> query_reference_active(Connection& connection, RecordTable table, std::string_view id);

// The in-use question asked before a record is archived: an active product
// with this unit or category, an active user with this role, a non-zero
// balance in this warehouse or of this product.
enum class InUseKind { unit, category, role, warehouse, product };
DbResult<bool> query_reference_in_use(Connection& connection, InUseKind kind, std::string_view id);
// The catalogue's own subset of the same questions (unit, category, warehouse).
DbResult<bool> query_catalog_in_use(Connection& connection, InUseKind kind, std::string_view id);

// Questions whose text the caller builds from names in its own code (never
// from input): product deletion's reference checks and the listing counts.
DbResult<bool> query_product_referenced(Connection& connection, const std::string& sql, std::string_view product_id);
DbResult<std::int64_t> query_stock_count(Connection& connection, const std::string& sql,
                                         const std::vector<SqlValue>& parameters);
DbResult<std::int64_t> query_report_count(Connection& connection, const std::string& sql,
                                          const std::vector<SqlValue>& parameters);
DbResult<std::int64_t> query_ledger_count(Connection& connection, const std::string& sql,
                                          const std::vector<SqlValue>& parameters);

}  // namespace depot::database
