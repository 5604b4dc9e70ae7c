#pragma once
// The one writer of the files that the user exports: report and catalogue CSV
// files, the stock CSV, import templates, printable HTML pages and PDF
// documents. It never writes inside the data folder and never replaces an
// existing file unless asked to. The bytes go to a temporary file in the
// target's folder, which is synced and only then takes the target's name,
// together with the export's audit row: the name holds the complete new
// content (or the old one, or nothing), and a file stands under its name
// exactly when its audit row does.
//
// Callers hold the application state lock for the whole call.
#include <filesystem>
#include <functional>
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

// Where an export goes: its folder, resolved and outside the data folder,
// and the file's name inside that very folder.
struct ExportTarget {
  std::filesystem::path folder;
  std::filesystem::path file;
};

// The chosen path through the shared path check (absolute, no NUL byte,
// nothing but a regular file there) and the folder rules above.
// INVALID_PATH otherwise.
Result<ExportTarget> export_target(AppState& state, std::string_view path);

enum class ExistingFile { refuse, replace };

// The audit row that records a written file.
struct ExportAudit {
  std::string_view actor_id;
  std::string_view action;
};

// Publishes `bytes` at the target with its audit row (entity empty), in the
// order that keeps the reply and the disk in agreement: temporary file
// written and synced, audit row written in a savepoint, file named, folder
// synced, savepoint released. Any failure takes back what was done: the
// temporary file is removed, a new name is removed again, a replaced file
// gets its old content back.
// FILE_EXISTS when the name is taken and `existing` is refuse (also when a
// file appeared there meanwhile); INVALID_PATH when no file can be made in
// the folder or it refuses the name; STORAGE_ERROR when another file step
// fails (a full disk); the mapped code when the audit row cannot be written.
Result<void> publish_export_file(AppState& state, const ExportTarget& target, std::string_view bytes,
                                 ExistingFile existing, ExportAudit audit,
                                 ExportFileSystem& files = system_export_file_system());

// Takes the bytes of a file, piece by piece in order; STORAGE_ERROR when
// they cannot be written.
using ExportBytesWriter = std::function<Result<void>(std::string_view bytes)>;
// Makes a file's content and hands it to the writer as it comes; its own
// failure (a database failure, say) is returned as it is.
using ExportContent = std::function<Result<void>(const ExportBytesWriter& write)>;

// The same for a content made as it is written into the temporary file, so
// that it is never held whole. The content is made before the name is
// looked at: a content that fails answers its own code, even where the name
// is taken. A failure of the content takes back what was done like any other.
Result<void> publish_streamed_export_file(AppState& state, const ExportTarget& target, const ExportContent& content,
                                          ExistingFile existing, ExportAudit audit,
                                          ExportFileSystem& files = system_export_file_system());

// Writes `bytes` to `path` for the actor, audited as COMMERCIAL_EXPORTED.
// Failures: INVALID_PATH (extension other than csv, pdf or html in any case,
// or a path refused by export_target), FILE_EXISTS (the target exists and
// replace_existing is false), STORAGE_ERROR, or the audit row's mapped code;
// on every failure nothing new stands under the chosen name.
Result<void> write_export_file(AppState& state, std::string_view actor_id, std::string_view path,
                               std::string_view bytes, bool replace_existing,
                               ExportFileSystem& files = system_export_file_system());

}  // namespace depot
