#include "engine/row_sink.hpp"

#include <sqlite3.h>

#include "engine/helpers.hpp"
#include "engine/phase2/row_stream.hpp"
#include "engine/storage_error.hpp"

namespace depot {

Result<void> refuse_real_values(const database::Statement& statement) {
  for (int column = 0; column < statement.column_count(); ++column) {
    if (statement.column_type(column) == SQLITE_FLOAT)
      return storage_failure(database::DbError::access("a column holds a REAL value"));
  }
  return {};
}

Result<void> query_rows(database::Connection& connection, const std::string& sql,
                        const std::vector<database::SqlValue>& params, RowSink& sink) {
  bool first = true;
  return for_each_row(connection, sql, params, [&](const database::Statement& statement) -> Result<void> {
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
