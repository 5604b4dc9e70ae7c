#include <sqlite3.h>

#include <system_error>

#include "database/backup.hpp"
#include "database/candidate_path.hpp"
#include "database/migrate_schema.hpp"
#include "database/settled_candidate.hpp"
#include "database/single_row.hpp"
#include "database/validate_database.hpp"

namespace depot::database {

namespace {

// The live connection works in UTF-8 only: pages copied from a file that
// stores its text in UTF-16 would leave it unable to read anything.
Result<void> check_text_encoding(Connection& candidate) {
  auto encoding = candidate.prepare("PRAGMA encoding");
  if (!encoding) return {};  // not a database at all: validation says which code
  auto row = encoding->step();
  if (row && *row && encoding->column_text(0) != "UTF-8") return fail("INCOMPATIBLE_DATABASE");
  return {};
}

}  // namespace

Result<void> check_candidate(Connection& candidate) {
  DEPOT_TRY_VOID(check_text_encoding(candidate));
  DEPOT_TRY_VOID(validate_database(candidate, FileOrigin::outside));
  if (DEPOT_TRY(migrate_schema(candidate))) DEPOT_TRY_VOID(validate_database(candidate, FileOrigin::outside));
  auto admin = query_active_admin_user_exists(candidate);
  if (!admin) return fail(check_failure(admin.error(), "INVALID_BACKUP"));
  if (!*admin) return fail("INVALID_BACKUP");
  return {};
}

EngineResult inspect_backup(AppState& state, const std::filesystem::path& path) {
  const std::filesystem::path resolved = DEPOT_TRY(resolve_candidate(path.native(), state.data_dir));
  SettledCandidate candidate = DEPOT_TRY(SettledCandidate::settle(resolved, live_file_identities(state.connection)));
  DEPOT_TRY_VOID(candidate.judged(check_candidate(candidate.connection())));
  return Json{{"ok", true}};
}

}  // namespace depot::database
