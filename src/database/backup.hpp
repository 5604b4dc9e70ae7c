#pragma once
// Backups of the live database: a copy into a new file outside the data
// folder, the check of a candidate file, and the restore that replaces the
// live content in place after keeping a safety copy in the data folder. All
// run under the application-state mutex on the live connection.
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "database/sqlite.hpp"
#include "lib/app_state.hpp"
#include "lib/result.hpp"

namespace depot::database {

// Largest accepted candidate, in bytes (exactly this size is accepted).
inline constexpr std::uintmax_t kMaxBackupBytes = 536870912;

// backup.create: copies the live database into the new file `path` (never
// inside the data folder, never over an existing file), validates the copy
// and records BACKUP_CREATED on the live database. Replies {"ok": true}.
EngineResult create_backup(AppState& state, std::string_view actor_id, const std::filesystem::path& path);

// Checks a candidate on the read-write connection to its private settled copy
// (settled_candidate.hpp), never the file the user named: refuses anything
// but a database of this application whose schema holds nothing of its own
// making, validated, with an active admin user. A version-1 copy is brought
// to the current schema and validated again, as a restore would, so that
// inspection and restore answer alike.
Result<void> check_candidate(Connection& candidate);

// backup.inspect: whether `path` (outside the data folder) could be restored.
// Writes nothing. Replies {"ok": true}.
EngineResult inspect_backup(AppState& state, const std::filesystem::path& path);

// backup.restore: stages the migrated, audited and validated candidate, then,
// holding the live file's write lock so that no program writes to it
// meanwhile, keeps a safety copy "pre-restore-<id>.db" of the live content in
// the data folder and replaces that content by the staged one; ends every
// session of this process. Replies {"ok": true, "reauthenticate": true}.
EngineResult restore_backup(AppState& state, std::string_view actor_id, const std::filesystem::path& path);

}  // namespace depot::database
