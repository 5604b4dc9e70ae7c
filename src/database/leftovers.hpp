#pragma once
// The files and folders that a process of this program makes for a moment
// and removes when its work ends, and the removal of those that a killed
// process left behind. Each kind is known by the exact name the program gives
// it; nothing else is ever touched.
#include <chrono>
#include <filesystem>
#include <initializer_list>
#include <string_view>

namespace depot::database {

// ".korvel-export-" + a new id + ".tmp": an export being written, beside it.
inline constexpr std::string_view kExportTemporaryPrefix = ".korvel-export-";
// ".korvel-backup-" + a new id + ".tmp": a backup or a safety copy being
// written, beside it.
inline constexpr std::string_view kBackupTemporaryPrefix = ".korvel-backup-";
inline constexpr std::string_view kTemporarySuffix = ".tmp";
// "korvel-candidate-" + six letters or digits (mkdtemp's): a private folder
// in the temporary folder, holding kCandidateFileName and SQLite's side files
// of it.
inline constexpr std::string_view kCandidateFolderPrefix = "korvel-candidate-";
inline constexpr std::string_view kCandidateFileName = "candidate.db";
// "document-" + a new id: a document job's folder in the temporary folder,
// holding kDocumentFileName.
inline constexpr std::string_view kDocumentFolderPrefix = "document-";
inline constexpr std::string_view kDocumentFileName = "document.pdf";

enum class Leftover { export_temporary, backup_temporary, candidate_folder, document_folder };

// No export or backup runs this long.
inline constexpr std::chrono::hours kCopyLeftoverAge{1};

// Removes from `folder` the entries of these kinds that belong to this user
// and were last changed more than `age` ago; a candidate folder, whatever its
// age, once no process holds it (private_folder.hpp); a backup temporary
// only when no process holds it (backup_temporary.hpp), or on a file system
// without such locks once older than kCopyLeftoverAge. Entries are never
// followed when they are links, and a kind's entry of another type (a folder
// named like a temporary file, a link) is left alone. A leftover folder loses only the
// files the program puts there, and goes only when that empties it.
// Failures are ignored: whatever cannot be removed stays.
void remove_leftovers(const std::filesystem::path& folder, std::initializer_list<Leftover> kinds,
                      std::chrono::seconds age);

// Before a file is written into a folder the user chose: this program's
// temporary files there (exports, backups) older than kCopyLeftoverAge.
void remove_stale_temporary_files(const std::filesystem::path& folder);

}  // namespace depot::database
