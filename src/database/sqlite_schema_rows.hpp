#pragma once
// The schema table as SQLite itself reads it, set beside the rows the
// program read from the same file's pages (schema_pages.hpp). Two readers of
// one format may part on a byte one of them never expected; when they do,
// the checks must not go on with a schema the program has not looked at.
#include <vector>

#include "database/schema_pages.hpp"
#include "database/sqlite.hpp"

namespace depot::database {

// Whether SQLite, loading the schema of the file open on `connection`, reads
// exactly `rows`: the same rowids, each with the same type, name and
// definition. SQLite loads the schema here for the first time, under a time
// budget of about a second and a length limit that no sound row comes near,
// both set back afterwards: a file whose rows are the program's own costs
// SQLite nothing to load, so running out of either means it saw something
// else (SQLITE_INTERRUPT, SQLITE_TOOBIG).
DbResult<bool> sqlite_reads_same_schema(Connection& connection, std::vector<StoredSchemaRow> rows);

}  // namespace depot::database
