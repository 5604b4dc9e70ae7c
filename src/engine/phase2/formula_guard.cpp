#include "engine/phase2/formula_guard.hpp"

#include "engine/helpers.hpp"

namespace depot {

namespace {

bool is_formula_start(char c) { return c == '=' || c == '+' || c == '-' || c == '@'; }

// True when the text's first character after leading White_Space is one
// that starts a formula.
bool looks_like_formula(std::string_view text) {
  // Most cells start with a printable ASCII character: no white space to skip.
  if (!text.empty() && text[0] > ' ' && static_cast<unsigned char>(text[0]) < 0x80) return is_formula_start(text[0]);
  const std::string_view rest = trim_white_space(text);
  return !rest.empty() && is_formula_start(rest[0]);
}

}  // namespace

bool needs_formula_guard(std::string_view text) {
  // Leading apostrophes are looked past, so a text needs the guard exactly
  // when the same text with one more apostrophe does: the import's one
  // apostrophe taken off is then always the export's.
  const std::size_t first = text.find_first_not_of('\'');
  return first != std::string_view::npos && looks_like_formula(text.substr(first));
}

std::string_view without_formula_guard(std::string_view cell) {
  if (cell.starts_with('\'') && needs_formula_guard(cell.substr(1))) cell.remove_prefix(1);
  return cell;
}

}  // namespace depot
