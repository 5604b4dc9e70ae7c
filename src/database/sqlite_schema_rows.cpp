/*
 * Checks whether SQLite's own reading of sqlite_master matches schema rows read by other means.
 * The length and time limits are lowered first, the comparison runs, and then both are put back.
 * compare walks SQLite's rows in rowid order alongside the given rows sorted the same way, and
 * stops at the first difference.
 */
#include "database/sqlite_schema_rows.hpp"

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace depot::database {

namespace {

// A sound schema row is a few KiB; the page reader takes none over 1 MiB.
constexpr int kLongestSchemaValue = 1 << 20;
// Passed to limit_statement_time for the comparison query.
constexpr std::chrono::seconds kLoadBudget{1};

// Whether a column holds `value`: text equal to it, or NULL for none.
bool holds(const Statement& statement, int column, const std::optional<std::string>& value) {
  // NULL matches only an absent value and text matches only equal bytes; an integer, real or blob
  // never matches.
  switch (statement.column_type(column)) {
    case SQLITE_NULL:
      return !value;
    case SQLITE_TEXT:
      return value && statement.column_text_view(column) == *value;
    default:
      return false;
  }
}

DbResult<bool> compare(Connection& connection, std::vector<StoredSchemaRow> rows) {
  // Sorting lets each SQLite row be matched against the entry at the same position.
  std::ranges::sort(rows, {}, &StoredSchemaRow::rowid);
  auto statement = connection.prepare("SELECT rowid,type,name,sql FROM sqlite_master ORDER BY rowid");
  if (!statement) return std::unexpected(statement.error());
  std::size_t at = 0;
  for (;; ++at) {
    auto step = statement->step();
    if (!step) return std::unexpected(step.error());
    if (!*step) break;
    // SQLite returning more rows than were given, or a rowid that is not an integer, means the
    // schemas differ.
    if (at >= rows.size() || statement->column_type(0) != SQLITE_INTEGER) return false;
    const StoredSchemaRow& row = rows[at];
    if (statement->column_int(0) != row.rowid || !holds(*statement, 1, row.type) || !holds(*statement, 2, row.name) ||
        !holds(*statement, 3, row.sql))
      return false;
  }
  // Fewer SQLite rows also differ: rowids {3,1,2} against SQLite's 1 and 2 leave `at` at 2, not 3.
  return at == rows.size();
}

}  // namespace

DbResult<bool> sqlite_reads_same_schema(Connection& connection, std::vector<StoredSchemaRow> rows) {
  // sqlite3_limit returns the previous limit while setting the new one, so that value can be
  // restored afterwards.
  const int length_limit = sqlite3_limit(connection.handle(), SQLITE_LIMIT_LENGTH, kLongestSchemaValue);
  const auto time_limit = connection.statement_time_limit();
  connection.limit_statement_time(kLoadBudget);
  auto same = compare(connection, std::move(rows));
  sqlite3_limit(connection.handle(), SQLITE_LIMIT_LENGTH, length_limit);
  // An earlier time limit is put back only when there was one.
  if (time_limit) connection.limit_statement_time(*time_limit);
  return same;
}

}  // namespace depot::database
