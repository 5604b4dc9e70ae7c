/*
 * Hands query rows one at a time to a RowSink. query_rows calls the sink's columns once before its
 * first row, then row for every row. query_json_or_export chooses between that path and
 * query_json. refuse_real_values and RowValues give sinks the same refusal of REAL columns,
 * reported as a storage failure.
 */
#include "engine/row_sink.hpp"

#include <sqlite3.h>

#include "engine/helpers.hpp"
#include "engine/phase2/row_stream.hpp"
#include "engine/storage_error.hpp"

namespace depot {

namespace {

Result<void> real_value_refused() { return storage_failure(database::DbError::access("a column holds a REAL value")); }

}  // namespace

Result<void> refuse_real_values(const database::Statement& statement) {
  for (int column = 0; column < statement.column_count(); ++column) {
    // The first REAL column ends the check; later columns are not looked at.
    if (statement.column_type(column) == SQLITE_FLOAT) return real_value_refused();
  }
  return {};
}

// The statement's values stay with it until the next step; only this
// thread reads them (the connection is used under the state's lock).
Result<void> RowValues::read(const database::Statement& statement) {
  const auto columns = static_cast<std::size_t>(statement.column_count());
  values_.resize(columns);
  types_.resize(columns);
  bool real = false;
  for (std::size_t column = 0; column < columns; ++column) {
    // These pointers belong to the statement and change at the next step, so a RowValues must be
    // read again for every row.
    values_[column] = sqlite3_column_value(statement.handle(), static_cast<int>(column));
    types_[column] = sqlite3_value_type(values_[column]);
    real |= types_[column] == SQLITE_FLOAT;
  }
  // Every column is read before the refusal, so both vectors match the row's width even when the
  // row is refused.
  if (real) return real_value_refused();
  return {};
}

std::int64_t RowValues::integer(int column) const {
  return sqlite3_value_int64(values_[static_cast<std::size_t>(column)]);
}

std::string_view RowValues::text(int column) const {
  sqlite3_value* value = values_[static_cast<std::size_t>(column)];
  // The text is asked for before the byte count, so the count is that of the UTF-8 form; a NULL
  // value gives no bytes and an empty view.
  const auto* bytes = sqlite3_value_text(value);
  if (bytes == nullptr) return {};
  return {reinterpret_cast<const char*>(bytes), static_cast<std::size_t>(sqlite3_value_bytes(value))};
}

Result<void> query_rows(database::Connection& connection, const std::string& sql,
                        const std::vector<database::SqlValue>& params, RowSink& sink) {
  bool first = true;
  return for_each_row(connection, sql, params, [&](const database::Statement& statement) -> Result<void> {
    // Only before the first row; a query that yields no rows never calls columns.
    if (first) DEPOT_TRY_VOID(sink.columns(statement));
    first = false;
    return sink.row(statement);
  });
}

EngineResult query_json_or_export(database::Connection& connection, const std::string& sql,
                                  const std::vector<database::SqlValue>& params, RowSink* export_rows) {
  if (export_rows == nullptr) return query_json(connection, sql, params);
  DEPOT_TRY_VOID(query_rows(connection, sql, params, *export_rows));
  return Json::array();
}

}  // namespace depot
