/*
 * Copies a SQLite value's class and payload into a StoredValue that outlives its row, and compares
 * two copies field by field. It also builds join keys of one class byte followed by the text or
 * blob bytes, from either a live value or a stored one.
 */
#include "engine/stored_value.hpp"

#include <sqlite3.h>

namespace depot {

namespace {

std::string_view bytes_of(sqlite3_value* value) {
  // Blobs are read as blobs and every other class as text. A null pointer from SQLite gives empty
  // bytes rather than a dangling view.
  const void* bytes = sqlite3_value_type(value) == SQLITE_BLOB
                          ? sqlite3_value_blob(value)
                          : static_cast<const void*>(sqlite3_value_text(value));
  if (bytes == nullptr) return {};
  return {static_cast<const char*>(bytes), static_cast<std::size_t>(sqlite3_value_bytes(value))};
}

void set_key(std::string& key, int type, std::string_view bytes) {
  // The leading class byte keeps an empty text, an empty blob and NULL on distinct keys.
  key.assign(1, static_cast<char>(type));
  key.append(bytes);
}

}  // namespace

void StoredValue::assign(sqlite3_value* value) {
  type = sqlite3_value_type(value);
  integer = type == SQLITE_INTEGER ? sqlite3_value_int64(value) : 0;
  real = type == SQLITE_FLOAT ? sqlite3_value_double(value) : 0;
  if (type == SQLITE_TEXT || type == SQLITE_BLOB) {
    bytes.assign(bytes_of(value));
  } else {
    bytes.clear();
  }
}

bool StoredValue::same_as(const StoredValue& other) const {
  return type == other.type && integer == other.integer && real == other.real && bytes == other.bytes;
}

void set_join_key(std::string& key, sqlite3_value* value) {
  set_key(key, sqlite3_value_type(value), bytes_of(value));
}

void set_join_key(std::string& key, const StoredValue& value) { set_key(key, value.type, value.bytes); }

}  // namespace depot
