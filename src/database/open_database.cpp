#include "database/open_database.hpp"

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include "database/folded_search.hpp"
#include "database/migrate_schema.hpp"
#include "database/schema_scripts.hpp"
#include "database/single_row.hpp"
#include "database/validate_database.hpp"
#include "lib/utf8.hpp"

namespace depot::database {

namespace {

// The most of the file that validation maps into memory (SQLite's own bound).
constexpr std::int64_t kValidationMapBytes = 0x7fff0000;

// Validation reads every page of the file, some of them several times, so it
// runs on a connection of its own that reads the file through a memory
// mapping and a large page cache. That connection is closed before the
// program serves anything: neither the cache nor the mapping stays with the
// connection that serves, and a read error inside the mapping, which ends the
// process, can only happen while it starts.
Result<void> validate_on_own_connection(const std::string& file_name) {
  auto connection = Connection::open(file_name, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX);
  if (!connection || !connection->distrust_schema() || !connection->set_busy_timeout(5000) ||
      !connection->exec("PRAGMA mmap_size=" + std::to_string(kValidationMapBytes)))
    return fail("STORAGE_ERROR");
  return validate_database(*connection);
}

// Validate, bring to the current version, validate again. A file already at
// the current version is not written by the migration, so checking it a
// second time could only repeat the first answer.
Result<void> startup_check(Connection& connection, const std::string& file_name) {
  DEPOT_TRY_VOID(validate_on_own_connection(file_name));
  const bool migrated = DEPOT_TRY(migrate_schema(connection));
  if (!migrated) return {};
  return validate_on_own_connection(file_name);
}

Result<void> write_schema_when_empty(Connection& connection) {
  auto tables = query_table_count(connection);
  if (!tables) return fail("STORAGE_ERROR");
  if (*tables != 0) return {};
  if (!connection.exec(schema_creation_script())) {
    if (connection.in_transaction()) (void)connection.exec("ROLLBACK");
    return fail("STORAGE_ERROR");
  }
  return {};
}

}  // namespace

Result<Connection> open_main_database(const std::filesystem::path& path) {
  if (path.empty() || path.native().find('\0') != std::string::npos) return fail("STORAGE_ERROR");
  const std::string text = sqlite_file_name(path);
  if (text.empty() || !is_valid_utf8(text)) return fail("STORAGE_ERROR");
  // Created here with mode 0600 so the file is never readable by others, even
  // for a moment; SQLite then opens the existing file.
  int fd = ::open(text.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) return fail("STORAGE_ERROR");
  ::close(fd);
  // No URI parsing: the path is a plain file name whatever its text.
  auto connection = Connection::open(text, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX);
  if (!connection) return fail("STORAGE_ERROR");
  // The file is treated as one from outside: a crafted schema can neither
  // call functions with side effects nor be rewritten by SQL. The schema this
  // program makes needs neither, so the settings stay for the connection's life.
  if (!connection->distrust_schema()) return fail("STORAGE_ERROR");
  if (!add_folded_search(*connection)) return fail("STORAGE_ERROR");
  if (!connection->set_busy_timeout(5000)) return fail("STORAGE_ERROR");
  // The write-ahead log is switched on only once the file has passed the
  // start-up check: switching earlier would rewrite the header of a file
  // that is then refused.
  if (!connection->exec("PRAGMA foreign_keys=ON; PRAGMA synchronous=FULL;")) return fail("STORAGE_ERROR");
  DEPOT_TRY_VOID(write_schema_when_empty(*connection));
  DEPOT_TRY_VOID(startup_check(*connection, text));
  if (!connection->exec("PRAGMA journal_mode=WAL;")) return fail("STORAGE_ERROR");
  return std::move(*connection);
}

}  // namespace depot::database
