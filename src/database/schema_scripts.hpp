#pragma once
// The creation and migration scripts. Their text is part of the file format:
// validation runs them in a fresh in-memory database and compares the stored
// definitions of the checked file with the result byte for byte, so a single
// changed blank here makes every existing file incompatible.
#include <cstdint>
#include <string>
#include <string_view>

namespace depot::database {

// The application id in the database header: "KRVD" as a big-endian integer.
inline constexpr std::int64_t kApplicationId = 1263687236;
inline constexpr std::string_view kProductLiteral = "KORVEL_DEPOT_ONE";
inline constexpr std::int64_t kCurrentSchemaVersion = 2;

// Schema version 1 with its seed rows, unwrapped.
extern const std::string_view kCreationScript;
// Version 1 to version 2, unwrapped.
extern const std::string_view kMigrationScript;

// "BEGIN IMMEDIATE; " + creation script + " COMMIT;"
std::string schema_creation_script();
// "BEGIN IMMEDIATE; " + migration script + " COMMIT;"
std::string schema_migration_script();

}  // namespace depot::database
