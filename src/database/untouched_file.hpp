#pragma once
#include <filesystem>
#include <string>

#include "database/sqlite.hpp"

namespace depot::database {

// Opens a database file only to read it, in a way that makes SQLite write
// nothing anywhere: not the file, and no -wal, -shm or -journal file beside
// it (a plain read-only open of a file marked for a write-ahead log creates
// the first two and leaves them behind). The file is taken as unchanging, so
// no lock is taken on it either. The schema is distrusted (see
// Connection::distrust_schema), since such a file comes from outside.
DbResult<Connection> open_untouched(const std::filesystem::path& path);

// The URI that opens the file at `absolute_path` that way (for ATTACH on a
// connection opened with SQLITE_OPEN_URI): "file://" + the path with every
// byte outside a small safe set percent-encoded, so that no character of it
// can add a parameter or end an SQL string, + "?immutable=1".
std::string untouched_file_uri(const std::string& absolute_path);

}  // namespace depot::database
