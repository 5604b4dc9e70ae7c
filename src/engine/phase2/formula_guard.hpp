#pragma once
// Spreadsheets take a cell whose first character after leading white space
// is "=", "+", "-" or "@" for a formula. The CSV exports defuse such a text
// with a leading apostrophe, and the importers take that apostrophe off
// again, so an exported file imports back to the same values. A text that
// already starts with apostrophes before such a character gets one more, so
// the one taken off on import leaves the text as it was.
#include <string_view>

namespace depot {

// True when the export puts an apostrophe before the text: past its leading
// apostrophes and then its leading White_Space, it starts like a formula.
bool needs_formula_guard(std::string_view text);

// The cell without its leading apostrophe when what follows it needs the
// guard; otherwise the cell unchanged.
std::string_view without_formula_guard(std::string_view cell);

}  // namespace depot
