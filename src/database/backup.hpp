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

// Opens a candidate read-only, refusing anything but a validated database of
// this application, no larger than kMaxBackupBytes, with an active admin user.
// SQLite reads it by name: inspect and restore hand it the private copy of
// settled_candidate.hpp, never the name the user gave.
Result<Connection> open_backup_readonly(const std::filesystem::path& path);

// backup.inspect: whether `path` (outside the data folder) could be restored.
// Writes nothing. Replies {"ok": true}.
EngineResult inspect_backup(AppState& state, const std::filesystem::path& path);

// backup.restore: keeps a safety copy "pre-restore-<id>.db" in the data
// folder, then replaces the live content by the migrated, audited and
// validated candidate, and ends every session. Replies {"ok": true,
// "reauthenticate": true}.
EngineResult restore_backup(AppState& state, std::string_view actor_id, const std::filesystem::path& path);

}  // namespace depot::database
