#include "support/side_by_side.hpp"

#include <sqlite3.h>

#include "database/sqlite.hpp"

namespace depot::bench {

bool integrity_check_passes(const std::filesystem::path& path) {
  auto connection = database::Connection::open(path.string(), SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX);
  if (!connection) return false;
  auto check = connection->prepare("PRAGMA integrity_check");
  return check && check->step().value_or(false) && check->column_text(0) == "ok";
}

}  // namespace depot::bench
