#include "engine/phase2/formula_guard.hpp"

#include "engine/helpers.hpp"

namespace depot {

bool looks_like_formula(std::string_view text) {
  // Most cells start with a printable ASCII character: no white space to skip.
  if (!text.empty() && text[0] > ' ' && static_cast<unsigned char>(text[0]) < 0x80) {
    return text[0] == '=' || text[0] == '+' || text[0] == '-' || text[0] == '@';
  }
  const std::string_view rest = trim_white_space(text);
  return !rest.empty() && (rest[0] == '=' || rest[0] == '+' || rest[0] == '-' || rest[0] == '@');
}

std::string_view without_formula_guard(std::string_view cell) {
  if (cell.starts_with('\'') && looks_like_formula(cell.substr(1))) cell.remove_prefix(1);
  return cell;
}

}  // namespace depot
