#include <system_error>

#include "database/backup.hpp"
#include "database/backup_copy.hpp"
#include "database/backup_files.hpp"
#include "database/chosen_path.hpp"
#include "database/file_publish.hpp"
#include "engine/helpers.hpp"

namespace depot::database {

namespace {

// Where the backup may be written: the canonical parent folder, outside the
// data folder, joined with the file name, with nothing there yet.
Result<std::filesystem::path> new_backup_target(const AppState& state, const std::filesystem::path& path) {
  const std::filesystem::path parent = path.parent_path();
  if (parent.empty()) return fail("INVALID_PATH");
  const std::filesystem::path folder = DEPOT_TRY(resolve_outside(parent, state.data_dir));
  std::error_code ec;
  if (!std::filesystem::is_directory(folder, ec)) return fail("INVALID_PATH");
  const std::filesystem::path target = folder / path.filename();
  if (std::filesystem::symlink_status(target, ec).type() != std::filesystem::file_type::not_found)
    return fail("INVALID_PATH");
  return target;
}

}  // namespace

EngineResult create_backup(AppState& state, std::string_view actor_id, const std::filesystem::path& path) {
  DEPOT_TRY_VOID(check_chosen_path(path.native()));
  const std::filesystem::path target = DEPOT_TRY(new_backup_target(state, path));
  if (auto published = publish_database_copy(state.connection, target); !published) {
    // Something took the name while the copy was made: never replaced.
    if (published.error() == "FILE_EXISTS") return fail("INVALID_PATH");
    return std::unexpected(published.error());
  }
  // Recorded on the live database only: the copy was taken before it. A
  // backup whose entry cannot be written is taken back, so the reply and the
  // disk agree.
  if (auto audited = write_audit(state.connection, actor_id, "BACKUP_CREATED", ""); !audited) {
    std::error_code ignored;
    std::filesystem::remove(target, ignored);
    (void)sync_folder(target.parent_path());
    return std::unexpected(audited.error());
  }
  return Json{{"ok", true}};
}

}  // namespace depot::database
