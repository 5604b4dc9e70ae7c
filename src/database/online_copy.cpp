#include "database/online_copy.hpp"

#include <sqlite3.h>

#include <thread>

namespace depot::database {

namespace {

constexpr int kPagesPerStep = 100;
constexpr int kAllPages = -1;
constexpr int kNoPage = 0;
constexpr auto kPauseBeforeRetry = std::chrono::milliseconds(10);

DbError copy_error(sqlite3* destination, int rc) {
  const char* message = destination != nullptr ? sqlite3_errmsg(destination) : sqlite3_errstr(rc);
  return DbError{true, rc, message != nullptr ? message : "backup failed"};
}

bool busy_or_locked(int rc) {
  const int primary = rc & 0xff;
  return primary == SQLITE_BUSY || primary == SQLITE_LOCKED;
}

// One step of `pages`, retried after a pause while busy until `give_up_at`.
int step_when_free(sqlite3_backup* backup, int pages, std::chrono::steady_clock::time_point give_up_at) {
  for (;;) {
    const int rc = sqlite3_backup_step(backup, pages);
    if (!busy_or_locked(rc) || std::chrono::steady_clock::now() >= give_up_at) return rc;
    std::this_thread::sleep_for(kPauseBeforeRetry);
  }
}

}  // namespace

DbResult<LockedCopy> LockedCopy::prepare(Connection& from, Connection& into) {
  if (!from.is_open() || !into.is_open()) return std::unexpected(DbError::access("copy between closed connections"));
  sqlite3_backup* backup = sqlite3_backup_init(into.handle(), "main", from.handle(), "main");
  if (backup == nullptr) return std::unexpected(copy_error(into.handle(), sqlite3_extended_errcode(into.handle())));
  return LockedCopy(backup, into.handle());
}

LockedCopy::LockedCopy(LockedCopy&& other) noexcept : backup_(other.backup_), into_(other.into_) {
  other.backup_ = nullptr;
}

LockedCopy::~LockedCopy() {
  // Finishing an unfinished copy rolls its transaction back.
  if (backup_ != nullptr) sqlite3_backup_finish(backup_);
}

DbResult<void> LockedCopy::lock_destination(std::chrono::milliseconds patience) {
  if (backup_ == nullptr) return std::unexpected(DbError::access("copy already ended"));
  // A step of no page takes the destination's write lock, which the copy
  // then keeps until it ends.
  const int rc = step_when_free(backup_, kNoPage, std::chrono::steady_clock::now() + patience);
  if (rc == SQLITE_OK) return {};
  return finish(rc);
}

DbResult<void> LockedCopy::run_to_end(std::chrono::milliseconds patience) {
  if (backup_ == nullptr) return std::unexpected(DbError::access("copy already ended"));
  const auto give_up_at = std::chrono::steady_clock::now() + patience;
  int pages_per_step = kPagesPerStep;
  for (;;) {
    const int remaining_before = sqlite3_backup_remaining(backup_);
    const int rc = step_when_free(backup_, pages_per_step, give_up_at);
    if (rc != SQLITE_OK) return finish(rc);
    // A step that leaves no fewer pages to copy started over: another
    // connection wrote to the source since the step before.
    if (sqlite3_backup_remaining(backup_) >= remaining_before && remaining_before > 0) pages_per_step = kAllPages;
  }
}

DbResult<void> LockedCopy::finish(int last_step) {
  // Finishing a failed copy rolls its transaction back and leaves the step's
  // error on the destination connection.
  const int finished = sqlite3_backup_finish(backup_);
  backup_ = nullptr;
  if (last_step == SQLITE_DONE && finished == SQLITE_OK) return {};
  return std::unexpected(copy_error(into_, finished != SQLITE_OK ? finished : last_step));
}

DbResult<void> copy_database(Connection& from, Connection& into, std::chrono::milliseconds patience) {
  auto copy = LockedCopy::prepare(from, into);
  if (!copy) return std::unexpected(copy.error());
  return copy->run_to_end(patience);
}

}  // namespace depot::database
