#pragma once
// Rows handed one at a time, straight from the statement, to whatever builds
// the output: the whole listings and the exports write each row into their
// text as it is read, instead of holding a JSON object per row first.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "database/sqlite.hpp"
#include "lib/result.hpp"

struct sqlite3_value;

namespace depot {

// The room a writer of rows into a text makes before each row (make_room):
// more than any row takes once written, so the text grows only by doubling.
inline constexpr std::size_t kRoomForOneRow = std::size_t{256} << 10;

class RowSink {
 public:
  virtual ~RowSink() = default;
  // Once, with the first row: the statement whose columns every row has.
  virtual Result<void> columns(const database::Statement& statement) = 0;
  // The statement's current row; a failure stops the query.
  virtual Result<void> row(const database::Statement& statement) = 0;
};

// The row mapping refuses a REAL value in any column (no stored column holds
// one): STORAGE_ERROR. Sinks that read rows without it check the same.
Result<void> refuse_real_values(const database::Statement& statement);

// The values of every column of the current row, each asked of SQLite once
// per row (the column readers of the statement ask again at every call),
// with the same refusal of REAL values. Valid until the next step.
class RowValues {
 public:
  Result<void> read(const database::Statement& statement);
  // SQLite's class of the value (SQLITE_INTEGER, ...).
  int type(int column) const { return types_[static_cast<std::size_t>(column)]; }
  std::int64_t integer(int column) const;
  // The text's bytes as stored.
  std::string_view text(int column) const;

 private:
  std::vector<sqlite3_value*> values_;
  std::vector<int> types_;
};

// query_json's rows; or, when `export_rows` is given, every row handed to it
// and an empty array.
EngineResult query_json_or_export(database::Connection& connection, const std::string& sql,
                                  const std::vector<database::SqlValue>& params, RowSink* export_rows);

// Runs a query through the statement cache with ?1, ?2, ... bound to params
// and hands every row to the sink. Database failures come back mapped.
Result<void> query_rows(database::Connection& connection, const std::string& sql,
                        const std::vector<database::SqlValue>& params, RowSink& sink);

}  // namespace depot
