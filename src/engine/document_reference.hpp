#pragma once
#include <string>
#include <string_view>

#include "database/sqlite.hpp"
#include "lib/result.hpp"

namespace depot {

// The next free reference for a kind ("entry", "exit", "transfer",
// "inventory", "adjustment") and the year of `date`: ENT-2025-000001 and so
// on, skipping numbers that a document or an inventory already holds. Runs
// inside the caller's write transaction, whose rollback gives the number
// back. INVALID_DATE (checked first), INVALID_INPUT for an unknown kind.
Result<std::string> next_document_reference(database::Connection& connection, std::string_view kind,
                                            std::string_view date);

}  // namespace depot
