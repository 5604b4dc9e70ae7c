#include "engine/phase2/decimal_parser.hpp"

#include "engine/helpers.hpp"

namespace depot {

namespace {

bool is_ascii_digit(char c) { return c >= '0' && c <= '9'; }

// Appends the digits to `value`, failing as soon as the value passes the
// limit: the value only grows, so leading zeros are fine and nothing wraps.
bool append_digits(std::string_view digits, std::int64_t& value) {
  for (char c : digits) {
    if (!is_ascii_digit(c)) return false;
    value = value * 10 + (c - '0');
    if (value > kMaxDecimalValue) return false;
  }
  return true;
}

}  // namespace

Result<std::int64_t> parse_decimal(std::string_view text, int scale) {
  const std::string_view trimmed = trim_white_space(text);
  // The decimal comma reads like the point; a second separator of either
  // kind is a thousands separator and refused.
  const std::size_t separator = trimmed.find_first_of(".,");
  const std::string_view integer_part = trimmed.substr(0, separator);
  const std::string_view fraction =
      separator == std::string_view::npos ? std::string_view() : trimmed.substr(separator + 1);
  if (integer_part.empty() || fraction.size() > static_cast<std::size_t>(scale)) return fail("INVALID_NUMBER");
  std::int64_t value = 0;
  if (!append_digits(integer_part, value)) return fail("INVALID_NUMBER");
  if (!append_digits(fraction, value)) return fail("INVALID_NUMBER");
  for (std::size_t padding = fraction.size(); padding < static_cast<std::size_t>(scale); ++padding) {
    value *= 10;
    if (value > kMaxDecimalValue) return fail("INVALID_NUMBER");
  }
  return value;
}

}  // namespace depot
