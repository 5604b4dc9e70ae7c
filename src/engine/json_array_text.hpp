#pragma once
// Query rows written straight into the JSON text of an array of objects keyed
// by column name: byte for byte the dump_json text of what query_json answers
// (keys in byte order, the later of two equal column names winning, integers
// as numbers, text as strings, NULL and BLOB as null), without a JSON value
// per row.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/row_sink.hpp"
#include "lib/large_text.hpp"

namespace depot {

class JsonArrayText : public RowSink {
 public:
  // `expected_rows`, when known, lets the text be sized once.
  explicit JsonArrayText(std::int64_t expected_rows = 0) : room_(expected_rows) {}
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
  RowValues values_;
  RowsTextRoom room_;
  std::string text_ = "[";
};

// query_json's rows as JSON text, written as they are read; `expected_rows`
// as above.
Result<JsonText> query_json_text(database::Connection& connection, const std::string& sql,
                                 const std::vector<database::SqlValue>& params, std::int64_t expected_rows = 0);

}  // namespace depot
