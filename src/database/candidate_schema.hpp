#pragma once
#include <string>
#include <vector>

#include "database/schema_pages.hpp"
#include "lib/result.hpp"

namespace depot::database {

// Whether every object a candidate's schema table defines is one of this
// program's own, verbatim, at schema version 1 or 2 (some may be missing,
// which validation tells), or one of the tables SQLite keeps for itself
// defined exactly as SQLite defines it. INCOMPATIBLE_DATABASE otherwise;
// STORAGE_ERROR when the program's own schema cannot be built to compare.
// Gives the names of the statistics tables found: the planner's statistics
// are no part of a backup, and are dropped before the checks run.
Result<std::vector<std::string>> check_candidate_schema(const StoredSchema& schema);

}  // namespace depot::database
