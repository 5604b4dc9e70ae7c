#pragma once
// Query rows written straight into the JSON text of an array of objects keyed
// by column name: byte for byte the dump_json text of what query_json answers
// (keys in byte order, the later of two equal column names winning, integers
// as numbers, text as strings, NULL and BLOB as null), without a JSON value
// per row.
#include <string>
#include <vector>

#include "engine/row_sink.hpp"

namespace depot {

class JsonArrayText : public RowSink {
 public:
  Result<void> columns(const database::Statement& statement) override;
  // STORAGE_ERROR for a REAL value, as the row mapping answers.
  Result<void> row(const database::Statement& statement) override;
  // The finished array.
  JsonText finish() &&;

 private:
  struct Field {
    int column;
    std::string key;  // "name": with its separator
  };
  std::vector<Field> fields_;
  std::string text_ = "[";
};

// query_json's rows as JSON text, written as they are read.
Result<JsonText> query_json_text(database::Connection& connection, const std::string& sql,
                                 const std::vector<database::SqlValue>& params);

}  // namespace depot
