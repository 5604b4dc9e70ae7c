#include "database/online_copy.hpp"

#include <sqlite3.h>

#include <chrono>
#include <thread>

namespace depot::database {

namespace {

constexpr int kPagesPerStep = 100;
constexpr auto kPauseBetweenSteps = std::chrono::milliseconds(10);

DbError copy_error(sqlite3* destination, int rc) {
  const char* message = destination != nullptr ? sqlite3_errmsg(destination) : sqlite3_errstr(rc);
  return DbError{true, rc, message != nullptr ? message : "backup failed"};
}

}  // namespace

DbResult<void> copy_database(Connection& from, Connection& into) {
  if (!from.is_open() || !into.is_open()) return std::unexpected(DbError::access("copy between closed connections"));
  sqlite3_backup* backup = sqlite3_backup_init(into.handle(), "main", from.handle(), "main");
  if (backup == nullptr) return std::unexpected(copy_error(into.handle(), sqlite3_extended_errcode(into.handle())));
  int rc = SQLITE_OK;
  for (;;) {
    rc = sqlite3_backup_step(backup, kPagesPerStep);
    if (rc == SQLITE_DONE) break;
    const int primary = rc & 0xff;
    if (primary != SQLITE_OK && primary != SQLITE_BUSY && primary != SQLITE_LOCKED) break;
    // Another process holding a lock on either file lets go in its own time;
    // the step is simply retried.
    std::this_thread::sleep_for(kPauseBetweenSteps);
  }
  // Finishing a failed copy rolls its transaction back and leaves the step's
  // error on the destination connection.
  const int finished = sqlite3_backup_finish(backup);
  if (rc == SQLITE_DONE && finished == SQLITE_OK) return {};
  return std::unexpected(copy_error(into.handle(), finished != SQLITE_OK ? finished : rc));
}

}  // namespace depot::database
