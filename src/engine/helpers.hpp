#pragma once
// Small shared operations of the engine: identifiers, dates, required text
// arguments, audit entries, JSON row queries and active-reference checks. They
// keep no state and run on the caller's connection under the state mutex.
#include <string>
#include <string_view>
#include <vector>

#include "database/sqlite.hpp"
#include "lib/result.hpp"

namespace depot {

// Longest accepted required text, in UTF-8 bytes.
inline constexpr std::size_t kMaxRequiredStringBytes = 2000;

// A random version-4 UUID, hyphenated lower case. STORAGE_ERROR when the
// system random source fails (no weaker fallback).
Result<std::string> new_id();

// True for a text of exactly the form new_id makes (version and variant
// included).
bool is_new_id_text(std::string_view text);

// Passes only the canonical YYYY-MM-DD text of a real date; else INVALID_DATE.
Result<void> check_date(std::string_view text);

// The text without the Unicode White_Space characters at both ends.
std::string_view trim_white_space(std::string_view text);

// args[key] as a string, White_Space-trimmed, 1..2000 bytes, with no control
// character other than the line feed; else INVALID_INPUT.
Result<std::string> required_string(const Json& args, std::string_view key);

// A text the engine stores or searches with holds no U+0000: SQLite's
// case-blind comparisons and LIKE stop at it, so texts that differ only after
// it would compare equal. INVALID_INPUT when it does. (required_string
// refuses it with the other control characters.)
Result<void> refuse_nul(std::string_view text);

// A path argument: required_string, except that a text holding a NUL byte
// is INVALID_PATH, as every path check answers it.
Result<std::string> required_path(const Json& args, std::string_view key);

// Inserts one audit entry (details "{}", created_at now) in the caller's
// transaction, if any. Pass "" for an absent actor or entity.
Result<void> write_audit(database::Connection& connection, std::string_view actor_id, std::string_view action,
                         std::string_view entity_id);

// Runs a query through the statement cache with ?1, ?2, ... bound to params
// and returns its rows as a JSON array of objects (column name -> value).
EngineResult query_json(database::Connection& connection, const std::string& sql,
                        const std::vector<database::SqlValue>& params);

// INACTIVE_REFERENCE unless the record exists with active=1. `table` must be
// one of the catalogue tables that carry an `active` column (roles, users,
// categories, units, warehouses, suppliers, clients, products); any other name
// is refused with STORAGE_ERROR and never reaches the SQL text.
Result<void> check_active_reference(database::Connection& connection, std::string_view table, std::string_view id);

}  // namespace depot
