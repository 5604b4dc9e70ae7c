#include <sqlite3.h>

#include <system_error>

#include "database/backup.hpp"
#include "database/backup_files.hpp"
#include "database/single_row.hpp"
#include "database/validate_database.hpp"

namespace depot::database {

Result<Connection> open_backup_readonly(const std::filesystem::path& path) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(std::filesystem::status(path, ec))) return fail("INVALID_BACKUP");
  const std::uintmax_t size = std::filesystem::file_size(path, ec);
  if (ec || size > kMaxBackupBytes) return fail("INVALID_BACKUP");
  const std::string name = sqlite_file_name(path);
  if (name.empty()) return fail("INVALID_BACKUP");
  // A file from outside: no URI parsing, and its schema may neither call
  // functions with side effects nor be edited through SQL.
  auto candidate = Connection::open(name, SQLITE_OPEN_READONLY);
  if (!candidate || !candidate->distrust_schema()) return fail("INVALID_BACKUP");
  DEPOT_TRY_VOID(validate_database(*candidate));
  auto admin = query_active_admin_user_exists(*candidate);
  if (!admin || !*admin) return fail("INVALID_BACKUP");
  return std::move(*candidate);
}

EngineResult inspect_backup(AppState& state, const std::filesystem::path& path) {
  const std::filesystem::path resolved = DEPOT_TRY(resolve_outside(path, state.data_dir));
  DEPOT_TRY_VOID(open_backup_readonly(resolved));
  return Json{{"ok", true}};
}

}  // namespace depot::database
