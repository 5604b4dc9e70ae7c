#pragma once
// Searches that ignore letter case for every letter, not only the ASCII ones
// that SQLite's LIKE and NOCASE know: both sides are compared after Unicode
// case folding (ICU's default full folding: "É" and "é" alike, "ß" as "ss",
// every sigma as one). Accents and other marks still count.
#include <string>
#include <string_view>

#include "database/sqlite.hpp"

namespace depot::database {

// The text case-folded. Ill-formed UTF-8 bytes are kept as they are.
std::string fold_case(std::string_view text);

// Adds to the connection the SQL function folded_contains(text, needle): 1
// when the case-folded `text` holds `needle` (given already folded, with
// fold_case) as it is, with no wildcard or escape; 0 otherwise, and for a
// NULL text.
DbResult<void> add_folded_search(Connection& connection);

}  // namespace depot::database
