#pragma once
// A value read from a row and kept past the row: its class and its integer,
// number or bytes, so that it can be written, compared and matched later as
// SQLite would have.
#include <cstdint>
#include <string>
#include <string_view>

struct sqlite3_value;

namespace depot {

struct StoredValue {
  int type = 0;  // SQLITE_INTEGER, SQLITE_FLOAT, SQLITE_TEXT, SQLITE_BLOB or SQLITE_NULL
  std::int64_t integer = 0;
  double real = 0;
  std::string bytes;

  void assign(sqlite3_value* value);
  // Equal as ORDER BY with the binary collation ranks them: the same class
  // and the same integer, number or bytes.
  bool same_as(const StoredValue& other) const;
};

// A key that tells values of a text column apart as an equality join on it
// does: by class and bytes.
void set_join_key(std::string& key, sqlite3_value* value);
void set_join_key(std::string& key, const StoredValue& value);

}  // namespace depot
