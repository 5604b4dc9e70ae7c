#pragma once
#include <chrono>

#include "database/sqlite.hpp"

struct sqlite3_backup;

namespace depot::database {

// How long a copy keeps retrying while another connection holds a lock it
// needs; a step may itself wait out a busy timeout of 5 s on top, so the
// copy answers within 30 s.
inline constexpr std::chrono::seconds kCopyPatience{25};

// Copies the whole main database of `from` over the main database of `into`
// with SQLite's online backup interface, 100 pages a step. A step that meets
// a busy or locked database is retried after a 10 ms pause until `patience`
// has passed since the copy began (then the copy fails as busy). When a write
// by another connection makes the copy start over, the rest is copied in one
// step, which reads a single snapshot of `from`, so the copy ends however
// often others write. The copy is one transaction of `into`, committed with
// its last page; on failure `into` keeps its earlier content.
DbResult<void> copy_database(Connection& from, Connection& into,
                             std::chrono::milliseconds patience = kCopyPatience);

// The same copy in two stages, for a caller that must look at `into`'s file
// as it stands just before it is replaced: lock_destination() takes `into`'s
// write lock (waiting, as a step does, while another connection holds it)
// and copies nothing; from then on no connection, of this process or
// another, can write to that file until the copy has committed or given up,
// while any other connection can still read it. A copy not run to its end
// gives the lock up with the object, `into` unchanged. `into` must have no
// transaction open, as for copy_database.
class LockedCopy {
 public:
  static DbResult<LockedCopy> prepare(Connection& from, Connection& into);
  LockedCopy(LockedCopy&& other) noexcept;
  LockedCopy& operator=(LockedCopy&&) = delete;
  ~LockedCopy();

  DbResult<void> lock_destination(std::chrono::milliseconds patience = kCopyPatience);
  // Copies every page and commits; the object is done with either way.
  DbResult<void> run_to_end(std::chrono::milliseconds patience = kCopyPatience);

 private:
  LockedCopy(sqlite3_backup* backup, sqlite3* into) : backup_(backup), into_(into) {}
  DbResult<void> finish(int last_step);
  sqlite3_backup* backup_;
  sqlite3* into_;
};

}  // namespace depot::database
