/*
 * Canonicalizes both a chosen path and the data folder, then refuses any path at or below the data
 * folder, comparing whole components rather than text prefixes.
 */
#include "database/backup_files.hpp"

namespace depot::database {

namespace {

Result<std::filesystem::path> resolve_path(const std::filesystem::path& path) {
  std::error_code ec;
  auto resolved = std::filesystem::canonical(path, ec);
  // Canonicalizing fails on a missing path, so a file that does not exist is refused here.
  if (ec || resolved.empty()) return fail("INVALID_PATH");
  return resolved;
}

}  // namespace

bool is_inside(const std::filesystem::path& path, const std::filesystem::path& folder) {
  auto part = path.begin();
  for (const auto& folder_part : folder) {
    if (folder_part.empty()) continue;  // a trailing separator names no component
    // "/data-old" against "/data" first differs at "data-old" versus "data", so it is not inside;
    // a path with fewer components than the folder runs out and is also not inside.
    if (part == path.end() || *part != folder_part) return false;
    ++part;
  }
  // Every folder component matched, so the path is the folder itself or lies below it.
  return true;
}

Result<std::filesystem::path> resolve_outside(const std::filesystem::path& path,
                                              const std::filesystem::path& data_dir) {
  const std::filesystem::path resolved = DEPOT_TRY(resolve_path(path));
  const std::filesystem::path data = DEPOT_TRY(resolve_path(data_dir));
  if (is_inside(resolved, data)) return fail("INVALID_PATH");
  return resolved;
}

}  // namespace depot::database
