#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

#include "database/backup_files.hpp"
#include "engine/helpers.hpp"
#include "engine/phase2/stock_csv.hpp"
#include "engine/settings_operations.hpp"

namespace depot {

namespace {

namespace fs = std::filesystem;

Result<fs::path> canonical_folder(const fs::path& folder) {
  if (folder.empty()) return fail("INVALID_PATH");
  std::error_code error;
  fs::path resolved = fs::canonical(folder, error);
  if (error) return fail("INVALID_PATH");
  return resolved;
}

// A file descriptor that closes itself.
class OpenFile {
 public:
  explicit OpenFile(int descriptor) : descriptor_(descriptor) {}
  OpenFile(const OpenFile&) = delete;
  OpenFile& operator=(const OpenFile&) = delete;
  ~OpenFile() {
    if (descriptor_ >= 0) ::close(descriptor_);
  }
  int get() const { return descriptor_; }

 private:
  int descriptor_;
};

Result<void> write_and_flush(int descriptor, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(descriptor, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return fail("STORAGE_ERROR");
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  if (::fsync(descriptor) != 0) return fail("STORAGE_ERROR");
  return {};
}

}  // namespace

EngineResult reports_csv(AppState& state, const SessionUser&, const Json&) {
  return build_stock_csv(state.connection);
}

// Never replaces a file and never writes inside the data folder, where the
// database and its backups live.
EngineResult reports_export(AppState& state, const SessionUser& user, const Json& args) {
  const fs::path target(DEPOT_TRY(required_string(args, "path")));
  const fs::path parent = DEPOT_TRY(canonical_folder(target.parent_path()));
  const fs::path data_dir = DEPOT_TRY(canonical_folder(state.data_dir));
  if (database::is_inside(parent, data_dir)) return fail("INVALID_PATH");

  const Json built = DEPOT_TRY(build_stock_csv(state.connection));
  // O_EXCL refuses any existing name, a link included: nothing is followed or replaced.
  const fs::path file_path = parent / target.filename();
  OpenFile file(::open(file_path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
  if (file.get() < 0) return fail("INVALID_PATH");
  DEPOT_TRY_VOID(write_and_flush(file.get(), built["csv"].get_ref<const std::string&>()));
  DEPOT_TRY_VOID(write_audit(state.connection, user.id, "REPORT_EXPORTED", ""));
  return Json{{"ok", true}};
}

}  // namespace depot
