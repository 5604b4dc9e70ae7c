#include "engine/phase2/export_file_writer.hpp"

#include <algorithm>
#include <cerrno>

#include "engine/helpers.hpp"
#include "lib/utf8.hpp"

namespace depot {

namespace fs = std::filesystem;

namespace {

char ascii_lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool equals_ascii_case_blind(std::string_view text, std::string_view lower) {
  return std::ranges::equal(text, lower, {}, ascii_lower);
}

bool is_exportable_extension(std::string_view path) {
  const auto extension = path_extension(path);
  if (!extension) return false;
  return std::ranges::any_of(std::initializer_list<std::string_view>{"csv", "pdf", "html"},
                             [&](std::string_view accepted) { return equals_ascii_case_blind(*extension, accepted); });
}

// The folder as an absolute path with every link resolved; none when it does
// not exist or cannot be reached.
std::optional<fs::path> resolved_folder(const fs::path& folder) {
  std::error_code error;
  fs::path resolved = fs::canonical(folder, error);
  if (error) return std::nullopt;
  return resolved;
}

// Whole-component comparison: /data-old is not beneath /data.
bool is_same_or_beneath(const fs::path& candidate, const fs::path& folder) {
  auto [folder_end, candidate_end] = std::ranges::mismatch(folder, candidate);
  return folder_end == folder.end();
}

// An existing target may be replaced only when it is a file of its own: not a
// folder and not a link (which could point anywhere, the data folder included).
Result<void> check_replaceable(const fs::path& target) {
  std::error_code error;
  const fs::file_status status = fs::symlink_status(target, error);
  if (error) return fail("INVALID_PATH");
  if (fs::is_directory(status) || fs::is_symlink(status)) return fail("INVALID_PATH");
  return {};
}

Result<void> write_new_file(ExportFileSystem& files, int descriptor, std::string_view bytes) {
  std::error_code error = files.write_all(descriptor, bytes);
  if (!error) error = files.flush(descriptor);
  files.close(descriptor);
  if (error) return fail("STORAGE_ERROR");
  return {};
}

Result<void> replace_existing_file(ExportFileSystem& files, const fs::path& folder, const fs::path& target,
                                   std::string_view bytes) {
  DEPOT_TRY_VOID(check_replaceable(target));
  const std::string id = DEPOT_TRY(new_id());
  const fs::path temporary = folder / (".korvel-export-" + id + ".tmp");
  if (auto replaced = replace_via_temp_file(temporary, bytes, target, files); !replaced) {
    files.remove(temporary);
    return fail("STORAGE_ERROR");
  }
  return {};
}

}  // namespace

std::optional<std::string> path_extension(std::string_view path) {
  const auto slash = path.rfind('/');
  const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  const auto point = name.rfind('.');
  if (point == std::string_view::npos || point == 0 || name == "..") return std::nullopt;
  const std::string_view extension = name.substr(point + 1);
  if (!is_valid_utf8(extension)) return std::nullopt;
  return std::string(extension);
}

bool is_csv_extension(std::string_view path) {
  const auto extension = path_extension(path);
  return extension && equals_ascii_case_blind(*extension, "csv");
}

Result<void> replace_via_temp_file(const fs::path& temporary_path, std::string_view bytes, const fs::path& target_path,
                                   ExportFileSystem& files) {
  auto descriptor = files.create_new(temporary_path);
  if (!descriptor) return fail("STORAGE_ERROR");
  DEPOT_TRY_VOID(write_new_file(files, *descriptor, bytes));
  if (files.rename_over(temporary_path, target_path)) return fail("STORAGE_ERROR");
  return {};
}

Result<fs::path> export_folder_outside_data(AppState& state, const fs::path& target) {
  if (target.parent_path().empty()) return fail("INVALID_PATH");
  const auto folder = resolved_folder(target.parent_path());
  if (!folder) return fail("INVALID_PATH");
  const auto data_folder = resolved_folder(state.data_dir);
  if (!data_folder) return fail("INVALID_PATH");
  if (is_same_or_beneath(*folder, *data_folder)) return fail("INVALID_PATH");
  return *folder;
}

Result<void> write_export_file(AppState& state, std::string_view actor_id, std::string_view path,
                               std::string_view bytes, bool replace_existing, ExportFileSystem& files) {
  // A NUL byte would cut the name short in the system call, past every check.
  if (path.find('\0') != std::string_view::npos) return fail("INVALID_PATH");
  if (!is_exportable_extension(path)) return fail("INVALID_PATH");
  const fs::path given{std::string(path)};
  const fs::path folder = DEPOT_TRY(export_folder_outside_data(state, given));

  // Every later step names the file inside the resolved folder, the one that
  // was checked against the data folder.
  const fs::path target = folder / given.filename();
  auto descriptor = files.create_new(target);
  if (descriptor) {
    if (auto written = write_new_file(files, *descriptor, bytes); !written) {
      // A half-written export is of no use to anyone: the file was ours.
      files.remove(target);
      return written;
    }
  } else if (descriptor.error() == std::errc::file_exists) {
    if (!replace_existing) return fail("FILE_EXISTS");
    DEPOT_TRY_VOID(replace_existing_file(files, folder, target, bytes));
  } else {
    return fail("INVALID_PATH");
  }
  return write_audit(state.connection, actor_id, "COMMERCIAL_EXPORTED", "");
}

}  // namespace depot
