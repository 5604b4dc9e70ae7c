#pragma once
// The plain programs the backup operations are measured against: what a
// careful hand-written program does to create, inspect and restore a backup
// with every check the file format asks for, and nothing more. Validation is
// the fixed sequence of checks (identity and application id, integrity check,
// foreign-key check, foreign tables, column probes, triggers, the ledger
// against the balances, the schema compared with one built in memory from
// the creation and migration scripts, the administrator role), run on a
// connection with a 256 MiB page cache; copies are SQLite's online backup,
// 100 pages a step. Each returns false on any failure.
#include <sqlite3.h>

#include <filesystem>
#include <string>

namespace depot::bench {

// The file passes every check.
bool plain_validate(sqlite3* db);

// backup.create: the live database copied into the new file `target`, the
// copy validated, BACKUP_CREATED recorded on the live database.
bool plain_backup_create(sqlite3* live, const std::filesystem::path& target, const std::string& actor_id);

// The safety copy of a restore: the live database copied into the new file
// `target` and validated.
bool plain_safety_copy(sqlite3* live, const std::filesystem::path& target);

// backup.inspect: the candidate no larger than 512 MiB, opened read-only,
// validated, with an active user of the admin role.
bool plain_backup_inspect(const std::filesystem::path& candidate);

// backup.restore: the candidate inspected as above, the safety copy written
// in `data_dir`, the candidate copied into memory, brought to version 2 if it
// is at version 1, given its BACKUP_RESTORED entry, validated, and copied
// into the live database.
bool plain_backup_restore(sqlite3* live, const std::filesystem::path& candidate,
                          const std::filesystem::path& data_dir, const std::string& actor_id);

}  // namespace depot::bench
