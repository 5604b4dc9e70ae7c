#include "database/open_database.hpp"

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

namespace depot::database {

Result<Connection> open_main_database(const std::filesystem::path& path) {
  // Minimal opening; schema creation and validation come with the storage work.
  const std::string text = path.string();
  if (text.find('\0') != std::string::npos) return fail("STORAGE_ERROR");
  // The file is created with mode 0600 before SQLite opens it.
  int fd = ::open(text.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) return fail("STORAGE_ERROR");
  ::close(fd);
  auto connection = Connection::open(text, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX);
  if (!connection) return fail("STORAGE_ERROR");
  if (!connection->set_busy_timeout(5000)) return fail("STORAGE_ERROR");
  if (!connection->exec("PRAGMA foreign_keys=ON; PRAGMA synchronous=FULL;")) return fail("STORAGE_ERROR");
  return std::move(*connection);
}

}  // namespace depot::database
