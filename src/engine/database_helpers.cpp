#include <sqlite3.h>

#include <array>
#include <algorithm>

#include "engine/helpers.hpp"
#include "engine/storage_error.hpp"

namespace depot {

namespace {

// One result row as a JSON object: NULL and BLOB as null, INTEGER as a number,
// TEXT as a string; a REAL value fails the whole query.
database::DbResult<Json> row_object(const database::Statement& statement, const std::vector<std::string>& names) {
  Json row = Json::object();
  for (int i = 0; i < static_cast<int>(names.size()); ++i) {
    switch (statement.column_type(i)) {
      case SQLITE_INTEGER: row[names[i]] = statement.column_int(i); break;
      case SQLITE_TEXT: row[names[i]] = statement.column_text(i); break;
      case SQLITE_NULL:
      case SQLITE_BLOB: row[names[i]] = nullptr; break;
      default: return std::unexpected(database::DbError::access("unexpected REAL column " + names[i]));
    }
  }
  return row;
}

// The catalogue tables whose records can be archived.
constexpr std::array<std::string_view, 8> kActiveTables = {"roles",      "users",     "categories", "units",
                                                           "warehouses", "suppliers", "clients",    "products"};

}  // namespace

Result<void> write_audit(database::Connection& connection, std::string_view actor_id, std::string_view action,
                         std::string_view entity_id) {
  const std::string id = DEPOT_TRY(new_id());
  auto statement = connection.cached("INSERT INTO audit_logs(id,actor_id,action,entity_id) VALUES(?1,?2,?3,?4)");
  if (!statement) return storage_failure(statement.error());
  auto& insert = **statement;
  for (auto [index, text] : {std::pair{1, std::string_view(id)}, {2, actor_id}, {3, action}, {4, entity_id}}) {
    if (auto bound = insert.bind_text(index, text); !bound) return storage_failure(bound.error());
  }
  if (auto done = insert.run(); !done) return storage_failure(done.error());
  return {};
}

EngineResult query_json(database::Connection& connection, const std::string& sql,
                        const std::vector<database::SqlValue>& params) {
  auto statement = connection.cached(sql);
  if (!statement) return storage_failure(statement.error());
  auto& query = **statement;
  std::vector<std::string> names;
  names.reserve(static_cast<std::size_t>(query.column_count()));
  for (int i = 0; i < query.column_count(); ++i) names.push_back(query.column_name(i));
  if (auto bound = query.bind_all(params); !bound) return storage_failure(bound.error());

  Json rows = Json::array();
  while (true) {
    auto has_row = query.step();
    if (!has_row) return storage_failure(has_row.error());
    if (!*has_row) break;
    auto row = row_object(query, names);
    if (!row) return storage_failure(row.error());
    rows.push_back(std::move(*row));
  }
  return rows;
}

Result<void> check_active_reference(database::Connection& connection, std::string_view table, std::string_view id) {
  if (std::ranges::find(kActiveTables, table) == kActiveTables.end()) return fail("STORAGE_ERROR");
  auto statement =
      connection.cached("SELECT EXISTS(SELECT 1 FROM " + std::string(table) + " WHERE id=?1 AND active=1)");
  if (!statement) return storage_failure(statement.error());
  auto& query = **statement;
  if (auto bound = query.bind_text(1, id); !bound) return storage_failure(bound.error());
  auto has_row = query.step();
  if (!has_row) return storage_failure(has_row.error());
  if (!*has_row || query.column_type(0) != SQLITE_INTEGER) return fail("STORAGE_ERROR");
  if (query.column_int(0) == 0) return fail("INACTIVE_REFERENCE");
  return {};
}

}  // namespace depot
