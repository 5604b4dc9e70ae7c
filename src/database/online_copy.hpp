#pragma once
#include "database/sqlite.hpp"

namespace depot::database {

// Copies the whole main database of `from` over the main database of `into`
// with SQLite's online backup interface: 100 pages a step, a 10 ms pause after
// every step that does not finish (and before retrying a busy or locked one).
// The copy is one transaction of `into`, committed with its last page; on
// failure `into` keeps its earlier content.
DbResult<void> copy_database(Connection& from, Connection& into);

}  // namespace depot::database
