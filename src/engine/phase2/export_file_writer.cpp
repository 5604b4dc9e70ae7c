#include "engine/phase2/export_file_writer.hpp"

#include <algorithm>

#include "database/backup_files.hpp"
#include "database/chosen_path.hpp"
#include "database/file_publish.hpp"
#include "database/leftovers.hpp"
#include "engine/helpers.hpp"
#include "engine/storage_error.hpp"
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

bool entry_exists(const fs::path& path) {
  std::error_code ignored;
  return fs::symlink_status(path, ignored).type() != fs::file_type::not_found;
}

Result<fs::path> temporary_name(const fs::path& folder) {
  return folder / (std::string(database::kExportTemporaryPrefix) + DEPOT_TRY(new_id()) +
                   std::string(database::kTemporarySuffix));
}

// The content, whole and on the disk, in a new file of that name. Nothing is
// left behind on failure. A folder where no file can be made (read-only, not
// permitted) is the chosen path's fault, as for every writer.
Result<void> write_temporary_file(ExportFileSystem& files, const fs::path& temporary, const ExportContent& content) {
  auto descriptor = files.create_new(temporary);
  if (!descriptor) return fail("INVALID_PATH");
  Result<void> written = content([&](std::string_view bytes) -> Result<void> {
    if (files.write_all(*descriptor, bytes)) return fail("STORAGE_ERROR");
    return {};
  });
  if (written && files.flush(*descriptor)) written = fail("STORAGE_ERROR");
  files.close(*descriptor);
  if (!written) files.remove(temporary);
  return written;
}

std::unexpected<Error> naming_failure(const std::error_code& error) {
  return fail(database::refused_by_folder(error) ? "INVALID_PATH" : "STORAGE_ERROR");
}

// Gives the temporary file the target's name. A replaced file keeps a second
// name until the new content is final, so that a later failure can put it
// back; that name is returned (none when nothing was replaced, or when the
// file system refuses a second name).
Result<std::optional<fs::path>> give_name(ExportFileSystem& files, const fs::path& temporary,
                                          const ExportTarget& target, ExistingFile existing) {
  if (existing == ExistingFile::refuse) {
    const std::error_code error = files.rename_new(temporary, target.file);
    if (error == std::errc::file_exists) return fail("FILE_EXISTS");
    if (error) return naming_failure(error);
    return std::nullopt;
  }
  std::optional<fs::path> kept;
  if (entry_exists(target.file)) {
    const fs::path second_name = DEPOT_TRY(temporary_name(target.folder));
    if (!files.link(target.file, second_name)) kept = second_name;
  }
  if (const std::error_code error = files.rename_over(temporary, target.file)) {
    if (kept) files.remove(*kept);
    return naming_failure(error);
  }
  return kept;
}

// What stood under the name before: the old file, or nothing. Should the old
// file fail to come back, the new one stays rather than leave the name empty.
void take_name_back(ExportFileSystem& files, const ExportTarget& target, const std::optional<fs::path>& kept) {
  if (kept) {
    (void)files.rename_over(*kept, target.file);
  } else {
    files.remove(target.file);
  }
  files.sync_folder(target.folder);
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

Result<fs::path> export_folder_outside_data(AppState& state, const fs::path& target) {
  if (target.parent_path().empty()) return fail("INVALID_PATH");
  const auto folder = resolved_folder(target.parent_path());
  if (!folder) return fail("INVALID_PATH");
  const auto data_folder = resolved_folder(state.data_dir);
  if (!data_folder) return fail("INVALID_PATH");
  if (database::is_inside(*folder, *data_folder)) return fail("INVALID_PATH");
  return *folder;
}

Result<ExportTarget> export_target(AppState& state, std::string_view path) {
  const fs::path given = DEPOT_TRY(database::check_chosen_path(path));
  fs::path folder = DEPOT_TRY(export_folder_outside_data(state, given));
  // Every later step names the file inside the resolved folder, the one that
  // was checked against the data folder.
  fs::path file = folder / given.filename();
  return ExportTarget{std::move(folder), std::move(file)};
}

Result<void> publish_export_file(AppState& state, const ExportTarget& target, std::string_view bytes,
                                 ExistingFile existing, ExportAudit audit, ExportFileSystem& files) {
  // The bytes are made already: a taken name is refused before they are
  // written anywhere.
  if (existing == ExistingFile::refuse && entry_exists(target.file)) return fail("FILE_EXISTS");
  return publish_streamed_export_file(
      state, target, [bytes](const ExportBytesWriter& write) { return write(bytes); }, existing, audit, files);
}

Result<void> publish_streamed_export_file(AppState& state, const ExportTarget& target, const ExportContent& content,
                                          ExistingFile existing, ExportAudit audit, ExportFileSystem& files) {
  // What a killed export or backup left in this folder goes first.
  database::remove_stale_temporary_files(target.folder);
  const fs::path temporary = DEPOT_TRY(temporary_name(target.folder));
  DEPOT_TRY_VOID(write_temporary_file(files, temporary, content));

  // The audit row waits in a savepoint while the file takes its name: if the
  // row cannot be written, no file is named; if the name cannot be given or
  // the row cannot be committed, both are taken back.
  auto savepoint = database::Savepoint::begin(state.connection, "export_audit");
  if (!savepoint) {
    files.remove(temporary);
    return storage_failure(savepoint.error());
  }
  if (auto written = write_audit(state.connection, audit.actor_id, audit.action, ""); !written) {
    files.remove(temporary);
    return written;
  }
  const auto kept = give_name(files, temporary, target, existing);
  if (!kept) {
    files.remove(temporary);
    return std::unexpected(kept.error());
  }
  Result<void> committed = files.sync_folder(target.folder) ? fail("STORAGE_ERROR") : mapped(savepoint->release());
  if (!committed) {
    take_name_back(files, target, *kept);
    return committed;
  }
  if (*kept) files.remove(**kept);
  return {};
}

Result<void> write_export_file(AppState& state, std::string_view actor_id, std::string_view path,
                               std::string_view bytes, bool replace_existing, ExportFileSystem& files) {
  if (!is_exportable_extension(path)) return fail("INVALID_PATH");
  const ExportTarget target = DEPOT_TRY(export_target(state, path));
  return publish_export_file(state, target, bytes, replace_existing ? ExistingFile::replace : ExistingFile::refuse,
                             {actor_id, "COMMERCIAL_EXPORTED"}, files);
}

}  // namespace depot
