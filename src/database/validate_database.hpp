#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "database/sqlite.hpp"
#include "lib/result.hpp"

namespace depot::database {

// One object of a database's schema, as stored in its schema table.
struct SchemaObject {
  std::string type;
  std::string name;
  std::string sql;
  friend bool operator==(const SchemaObject&, const SchemaObject&) = default;
};

// Every object that has a definition, ordered by type then name (binary
// order). Only SQLite's own bookkeeping tables are left out: an object planted
// under another reserved "sqlite_" name is listed like any other.
DbResult<std::vector<SchemaObject>> list_schema_objects(Connection& connection);

// Where the checked file comes from. A file from outside (a backup
// candidate, whose schema was read from its pages when it was settled) is
// refused for a REAL or a BLOB where its column holds integers or text, and
// its administrator role must bear its name in exactly the same letters. The
// program's own file is checked in the usual order, and a value another tool
// wrote there never locks the user out: only what reads it fails.
enum class FileOrigin { own, outside };

// The code of a check whose query failed: STORAGE_ERROR when a failing or
// full disk, or a lack of memory, kept it from running (it then says nothing
// of the file), else `code`.
Error check_failure(const DbError& error, Error code);

// Proves that the open database is this application's, undamaged and of
// exactly the schema the application creates. Only reads the checked file.
// Returns INCOMPATIBLE_DATABASE, INVALID_BACKUP or STORAGE_ERROR (also when
// the disk or memory fails a check, as check_failure tells, or when the
// integrity check could not read a page for such a reason).
Result<void> validate_database(Connection& connection, FileOrigin origin = FileOrigin::own);

// A fresh in-memory database holding the schema, seeds included, that the
// application itself makes at schema `version` (1 or 2). STORAGE_ERROR when
// it cannot be built.
Result<Connection> reference_database(std::int64_t version);

// Opening flags of the in-memory reference (and of other private in-memory
// databases): no file name ever comes from outside here.
int memory_database_flags();

}  // namespace depot::database
