#include "lib/startup.hpp"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <chrono>
#include <cstdlib>
#include <system_error>

#include "database/open_database.hpp"
#include "lib/startup_leftovers.hpp"

namespace depot {

std::int64_t system_clock_seconds() {
  using namespace std::chrono;
  return duration_cast<seconds>(system_clock::now().time_since_epoch()).count();
}

Result<std::filesystem::path> resolve_data_dir() {
  std::filesystem::path base;
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg != nullptr && xdg[0] == '/') {
    base = xdg;
  } else {
    const char* home = std::getenv("HOME");
    if (home == nullptr || home[0] != '/') {
      const passwd* entry = getpwuid(getuid());
      home = entry != nullptr ? entry->pw_dir : nullptr;
    }
    if (home == nullptr || home[0] != '/') return fail("unable to resolve the user's data folder");
    base = std::filesystem::path(home) / ".local" / "share";
  }
  return base / kApplicationId;
}

namespace {

// Creates every missing folder of the path; only the ones created here get
// mode 0700, an existing folder is used as it is.
bool create_folders(const std::filesystem::path& folder) {
  std::error_code ec;
  if (std::filesystem::is_directory(folder, ec)) return true;
  if (folder.has_parent_path() && folder.parent_path() != folder && !create_folders(folder.parent_path()))
    return false;
  if (::mkdir(folder.c_str(), 0700) == 0) return true;
  return errno == EEXIST && std::filesystem::is_directory(folder, ec);
}

// The start-up check reads the whole file through a large page cache of its
// own; once it is closed, that memory goes back to the system instead of
// staying with the process for as long as it runs. From then on the
// allocator keeps what it has below 16 MiB rather than returning the top of
// its heap whenever a request frees memory there and asking for it again at
// the next: each page asked again costs a page fault, which on a virtual
// machine costs more than a small request's own work.
void settle_memory_after_start_up() {
#if defined(__GLIBC__)
  ::malloc_trim(0);
  constexpr int kKeptBytes = 16 << 20;
  ::mallopt(M_TRIM_THRESHOLD, kKeptBytes);
  ::mallopt(M_MMAP_THRESHOLD, kKeptBytes);
#endif
}

}  // namespace

Result<std::unique_ptr<AppState>> open_app_state(const std::filesystem::path& data_dir) {
  if (data_dir.empty() || !create_folders(data_dir)) return fail("STORAGE_ERROR");
  auto connection = database::open_main_database(data_dir / kDatabaseFileName);
  settle_memory_after_start_up();
  if (!connection) return fail(connection.error());
  remove_startup_leftovers(data_dir);
  auto state = std::make_unique<AppState>();
  state->data_dir = data_dir;
  state->connection = std::move(*connection);
  return state;
}

}  // namespace depot
