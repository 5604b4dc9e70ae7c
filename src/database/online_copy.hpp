#pragma once
#include <chrono>

#include "database/sqlite.hpp"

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

}  // namespace depot::database
