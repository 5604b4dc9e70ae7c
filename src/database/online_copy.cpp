#include "database/online_copy.hpp"

#include <sqlite3.h>

#include <thread>

namespace depot::database {

namespace {

constexpr int kPagesPerStep = 100;
constexpr int kAllPages = -1;
constexpr auto kPauseBeforeRetry = std::chrono::milliseconds(10);

DbError copy_error(sqlite3* destination, int rc) {
  const char* message = destination != nullptr ? sqlite3_errmsg(destination) : sqlite3_errstr(rc);
  return DbError{true, rc, message != nullptr ? message : "backup failed"};
}

bool busy_or_locked(int rc) {
  const int primary = rc & 0xff;
  return primary == SQLITE_BUSY || primary == SQLITE_LOCKED;
}

}  // namespace

DbResult<void> copy_database(Connection& from, Connection& into, std::chrono::milliseconds patience) {
  if (!from.is_open() || !into.is_open()) return std::unexpected(DbError::access("copy between closed connections"));
  sqlite3_backup* backup = sqlite3_backup_init(into.handle(), "main", from.handle(), "main");
  if (backup == nullptr) return std::unexpected(copy_error(into.handle(), sqlite3_extended_errcode(into.handle())));
  const auto give_up_at = std::chrono::steady_clock::now() + patience;
  int pages_per_step = kPagesPerStep;
  int rc = SQLITE_OK;
  for (;;) {
    const int remaining_before = sqlite3_backup_remaining(backup);
    rc = sqlite3_backup_step(backup, pages_per_step);
    if (rc == SQLITE_DONE) break;
    if (busy_or_locked(rc)) {
      if (std::chrono::steady_clock::now() >= give_up_at) break;
      std::this_thread::sleep_for(kPauseBeforeRetry);
      continue;
    }
    if (rc != SQLITE_OK) break;
    // A step that leaves no fewer pages to copy started over: another
    // connection wrote to `from` since the step before.
    if (sqlite3_backup_remaining(backup) >= remaining_before && remaining_before > 0) pages_per_step = kAllPages;
  }
  // Finishing a failed copy rolls its transaction back and leaves the step's
  // error on the destination connection.
  const int finished = sqlite3_backup_finish(backup);
  if (rc == SQLITE_DONE && finished == SQLITE_OK) return {};
  return std::unexpected(copy_error(into.handle(), finished != SQLITE_OK ? finished : rc));
}

}  // namespace depot::database
