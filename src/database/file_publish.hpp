#pragma once
// Giving a finished file its name. Every file the program writes for the user
// (exports, templates, pages, PDF files, backups, safety copies) is first
// written whole to a temporary file in the folder of its final name and
// synced to the disk; only then does it take that name, and the folder is
// synced in turn. Whatever happens to the process or the machine, the name
// holds the complete content or nothing.
#include <filesystem>
#include <system_error>

#include "lib/result.hpp"

namespace depot::database {

// Renames `from` to `to` (both in one folder) unless an entry named `to`
// exists, a link or a folder included: then file_exists, and nothing changes.
// Atomic where the file system allows it (renameat2 with RENAME_NOREPLACE,
// else link and unlink); only on a file system that offers neither is the
// name checked just before a plain rename.
std::error_code rename_without_replacing(const std::filesystem::path& from, const std::filesystem::path& to);

// True when the folder itself refuses to take a file under a name (a
// read-only file system, no permission, a name it cannot hold): the chosen
// place is at fault (INVALID_PATH), not the storage. Creating the file there
// is refused for the same reasons, and every failure to create it answers
// INVALID_PATH; a full or failing disk once the file exists is STORAGE_ERROR.
bool refused_by_folder(const std::error_code& error);

// Flushes the folder's own entries (names added, renamed or removed) to the
// disk. A file system that cannot sync a folder counts as synced.
// STORAGE_ERROR otherwise.
Result<void> sync_folder(const std::filesystem::path& folder);

// Gives the complete, synced `temporary` file its final name `target` (same
// folder) without replacing anything that exists there, even an entry that
// appeared a moment ago, then syncs the folder.
// FILE_EXISTS when the name is taken: the temporary file is left as it was,
// for the caller to remove. INVALID_PATH when the folder refuses the name
// (refused_by_folder); STORAGE_ERROR when the rename fails otherwise, or
// when the folder cannot be synced: the new name is then removed again,
// so that no success is ever half reported.
Result<void> publish_new_file(const std::filesystem::path& temporary, const std::filesystem::path& target);

}  // namespace depot::database
