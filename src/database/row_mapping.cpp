#include "database/row_mapping.hpp"

#include <sqlite3.h>

#include "lib/utf8.hpp"

namespace depot::database {

DbResult<Json> row_to_json_object(const std::vector<std::string>& columns, const Statement& statement) {
  Json object = Json::object();
  const int count = statement.column_count();
  for (std::size_t i = 0; i < columns.size(); ++i) {
    const int index = static_cast<int>(i);
    if (index >= count) return std::unexpected(DbError::access("column " + columns[i] + " is not in the row"));
    switch (statement.column_type(index)) {
      case SQLITE_INTEGER:
        object[columns[i]] = statement.column_int(index);
        break;
      case SQLITE_TEXT:
        object[columns[i]] = replace_invalid_utf8(statement.column_text(index));
        break;
      case SQLITE_FLOAT:
        // No stored column holds REAL values: one showing up means a damaged
        // or foreign row, so the whole query fails rather than guess.
        return std::unexpected(DbError::access("column " + columns[i] + " holds a REAL value"));
      default:  // NULL and BLOB
        object[columns[i]] = nullptr;
        break;
    }
  }
  return object;
}

}  // namespace depot::database
