#include "database/backup_copy.hpp"

#include <sqlite3.h>

#include "database/online_copy.hpp"
#include "database/validate_database.hpp"
#include "engine/storage_error.hpp"

namespace depot::database {

Result<Connection> write_database_copy(Connection& source, const std::filesystem::path& path) {
  const std::string name = sqlite_file_name(path);
  if (name.empty()) return fail("STORAGE_ERROR");
  // A plain file name: no URI is ever parsed from a path.
  Connection copy = DEPOT_TRY(mapped(Connection::open(name, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE |
                                                                SQLITE_OPEN_NOMUTEX)));
  DEPOT_TRY_VOID(mapped(copy_database(source, copy)));
  // The copied first page carries the live file's write-ahead-log mark.
  DEPOT_TRY_VOID(mapped(copy.exec("PRAGMA journal_mode=DELETE;")));
  DEPOT_TRY_VOID(validate_database(copy));
  return copy;
}

}  // namespace depot::database
