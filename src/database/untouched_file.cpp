/*
 * Opens a database file read-only through an immutable=1 URI. The path is first made absolute and
 * is then percent-encoded byte by byte into a file URI, so that only a small set of characters
 * appears literally. The resulting connection has its schema distrusted before it is returned.
 */
#include "database/untouched_file.hpp"

#include <sqlite3.h>

#include <cstdio>
#include <string>

namespace depot::database {

std::string untouched_file_uri(const std::string& absolute_path) {
  std::string uri = "file://";
  for (unsigned char c : absolute_path) {
    // Bytes are read as unsigned char, so bytes of 0x80 and above are always encoded.
    const bool safe = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '/' ||
                      c == '-' || c == '_' || c == '.' || c == '~';
    if (safe) {
      uri += static_cast<char>(c);
    } else {
      char escaped[4];
      std::snprintf(escaped, sizeof escaped, "%%%02X", c);
      uri += escaped;
    }
  }
  return uri + "?immutable=1";
}

DbResult<Connection> open_untouched(const std::filesystem::path& path) {
  const std::string name = sqlite_file_name(path);
  if (name.empty() || name.front() != '/' || name.find('\0') != std::string::npos)
    return std::unexpected(DbError::access("not an absolute path"));
  auto connection = Connection::open(untouched_file_uri(name), SQLITE_OPEN_READONLY | SQLITE_OPEN_URI);
  if (!connection) return connection;
  // If distrusting fails, the returned error drops the connection, and its destructor closes it.
  if (auto distrusted = connection->distrust_schema(); !distrusted) return std::unexpected(distrusted.error());
  return connection;
}

}  // namespace depot::database
