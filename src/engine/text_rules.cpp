/*
 * Scans UTF-8 text code point by code point with ICU's U8_NEXT, rejecting control characters and
 * ill-formed sequences. The same scan is applied to each line separately where line feeds are
 * allowed.
 */
#include "engine/text_rules.hpp"

#include <unicode/utf8.h>

#include <cstdint>
#include <limits>

namespace depot {

bool has_control_character(std::string_view text) {
  // U8_NEXT indexes with int32_t, so text too long for that counts as failing.
  if (text.size() > static_cast<std::size_t>(std::numeric_limits<int32_t>::max())) return true;
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
  const auto length = static_cast<int32_t>(text.size());
  for (int32_t i = 0; i < length;) {
    UChar32 c;
    U8_NEXT(bytes, i, length, c);
    if (c < 0x20 || (c >= 0x7F && c <= 0x9F)) return true;  // c < 0: ill-formed
  }
  return false;
}

bool has_control_other_than_line_feed(std::string_view text) {
  for (std::size_t start = 0;;) {
    const std::size_t end = text.find('\n', start);
    if (has_control_character(text.substr(start, end == std::string_view::npos ? end : end - start))) return true;
    if (end == std::string_view::npos) return false;
    start = end + 1;
  }
}

}  // namespace depot
