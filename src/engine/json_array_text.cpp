/*
 * Writes query rows as JSON array text. columns precomputes each object key with its separator
 * from the statement's column names, row appends one object per row from the values it reads, and
 * finish closes the array. query_json_text drives it through query_rows. columns has to run before
 * the rows, since row writes only the keys that columns prepared.
 */
#include "engine/json_array_text.hpp"

#include <sqlite3.h>

#include <map>

#include "lib/json_text.hpp"

namespace depot {

Result<void> JsonArrayText::columns(const database::Statement& statement) {
  std::map<std::string, int> by_name;  // byte order, as the JSON object keeps its keys
  // Equal column names write the same map slot, so the later column wins; for example, columns
  // id,name,id keep index 2 for id.
  for (int i = 0; i < statement.column_count(); ++i) by_name[statement.column_name(i)] = i;
  fields_.clear();
  for (const auto& [name, column] : by_name) {
    // The first key carries the opening brace and later keys a comma, so row builds each object by
    // concatenation; for example, {"id": followed by ,"name":.
    std::string key(fields_.empty() ? "{" : ",");
    append_json_string(key, name);
    key += ':';
    fields_.push_back({column, std::move(key)});
  }
  return {};
}

Result<void> JsonArrayText::row(const database::Statement& statement) {
  DEPOT_TRY_VOID(values_.read(statement));
  room_.before_row(text_, kRoomForOneRow);
  // text_ starts as "[", so a size above one means an earlier object is already written and needs
  // a comma.
  if (text_.size() > 1) text_ += ',';
  // With no columns, no key supplies the brace, so it is written here and the row becomes {}.
  if (fields_.empty()) text_ += '{';
  for (const auto& field : fields_) {
    text_ += field.key;
    switch (values_.type(field.column)) {
      case SQLITE_INTEGER: append_json_integer(text_, values_.integer(field.column)); break;
      case SQLITE_TEXT: append_json_string(text_, values_.text(field.column)); break;
      default: text_ += "null"; break;  // NULL and BLOB
    }
  }
  text_ += '}';
  return {};
}

JsonText JsonArrayText::finish() && {
  text_ += ']';
  return JsonText{std::move(text_)};
}

Result<JsonText> query_json_text(database::Connection& connection, const std::string& sql,
                                 const std::vector<database::SqlValue>& params, std::int64_t expected_rows) {
  JsonArrayText rows(expected_rows);
  DEPOT_TRY_VOID(query_rows(connection, sql, params, rows));
  return std::move(rows).finish();
}

}  // namespace depot
