#pragma once
// Spreadsheets take a cell whose first character after leading white space
// is "=", "+", "-" or "@" for a formula. The CSV exports defuse such a text
// with a leading apostrophe, and the importers take that apostrophe off
// again, so an exported file imports back to the same values.
#include <string_view>

namespace depot {

// True when the text's first character after leading White_Space is one
// that starts a formula.
bool looks_like_formula(std::string_view text);

// The cell without its leading apostrophe when what follows the apostrophe
// looks like a formula; otherwise the cell unchanged.
std::string_view without_formula_guard(std::string_view cell);

}  // namespace depot
