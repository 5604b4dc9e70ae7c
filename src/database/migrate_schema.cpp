/*
 * Reads the schema version from the identity row and, only when it is 1, runs the migration script
 * on the connection; any other version is returned as false without touching the file.
 */
#include "database/migrate_schema.hpp"

#include "database/schema_scripts.hpp"
#include "database/single_row.hpp"
#include "database/validate_database.hpp"

namespace depot::database {

Result<bool> migrate_schema(Connection& connection) {
  auto version =
      query_single_row<std::int64_t>(connection, "SELECT schema_version FROM product_identity WHERE singleton=1", {});
  if (!version) return fail(check_failure(version.error(), "INCOMPATIBLE_DATABASE"));
  // A query that runs but finds no row with singleton=1 counts as an incompatible file, just as an
  // unreadable row does.
  if (!*version) return fail("INCOMPATIBLE_DATABASE");
  if (std::get<0>(**version) != 1) return false;
  if (!connection.exec(schema_migration_script())) {
    // The batch stops at the failing statement with its transaction open.
    if (connection.in_transaction()) (void)connection.exec("ROLLBACK");
    return fail("STORAGE_ERROR");
  }
  return true;
}

}  // namespace depot::database
