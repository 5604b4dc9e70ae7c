#pragma once
// The one writer of the files that the user exports: report and catalogue CSV
// files, import templates, printable HTML pages and PDF documents. It accepts
// only a .csv, .pdf or .html name (any letter case), never writes inside the
// data folder, never replaces an existing file unless asked to, replaces one
// only through a temporary file renamed over it (the target holds the old or
// the complete new content, never a part), and adds one audit row
// COMMERCIAL_EXPORTED per written file.
//
// Callers hold the application state lock for the whole call.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "engine/phase2/export_file_system.hpp"
#include "lib/app_state.hpp"
#include "lib/result.hpp"

namespace depot {

// The extension of the path's final component: the text after its last
// point. None when the component has no point, when its only point is its
// first character (".csv"), for "..", and when the text is not valid UTF-8.
std::optional<std::string> path_extension(std::string_view path);

// True when the path's extension is "csv" in any ASCII letter case.
bool is_csv_extension(std::string_view path);

// The target's parent folder with every link resolved, or INVALID_PATH when
// the target has no parent, the parent or the data folder cannot be resolved,
// or the parent is the data folder or lies beneath it.
Result<std::filesystem::path> export_folder_outside_data(AppState& state, const std::filesystem::path& target);

// Writes `bytes` to `path` for the actor and records the export in the audit
// log (directly on the connection: no transaction of its own).
// Failures: INVALID_PATH (bad extension, no or unresolvable parent folder,
// unresolvable data folder, parent inside the data folder, existing target
// that is a directory or a link, or any other creation failure), FILE_EXISTS
// (the target exists and replace_existing is false), STORAGE_ERROR (writing
// or flushing fails), or the audit row's mapped code (the file stays written).
Result<void> write_export_file(AppState& state, std::string_view actor_id, std::string_view path,
                               std::string_view bytes, bool replace_existing,
                               ExportFileSystem& files = system_export_file_system());

// Creates `temporary_path` as a new file, writes and flushes `bytes`, closes
// it and renames it over `target_path`. STORAGE_ERROR on any failure; the
// caller removes the temporary file then.
Result<void> replace_via_temp_file(const std::filesystem::path& temporary_path, std::string_view bytes,
                                   const std::filesystem::path& target_path,
                                   ExportFileSystem& files = system_export_file_system());

}  // namespace depot
