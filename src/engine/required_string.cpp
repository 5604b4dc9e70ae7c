/*
 * Validates text arguments. The value is trimmed of Unicode white space at both ends, then it must
 * be nonempty, at most kMaxRequiredStringBytes long, well-formed UTF-8, and free of control
 * characters other than the line feed. required_path also refuses an embedded NUL, with its own
 * code.
 */
#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <cstdint>

#include "engine/helpers.hpp"

namespace depot {

namespace {

// Control characters other than the line feed are refused, so a tab or a
// carriage return inside a name never reaches the database.
bool is_refused_character(UChar32 c) { return (c < 0x20 && c != 0x0A) || (c >= 0x7F && c <= 0x9F); }

}  // namespace

std::string_view trim_white_space(std::string_view text) {
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
  // The ICU macros index with 32-bit offsets, so a longer text is returned untrimmed.
  if (text.size() > static_cast<std::size_t>(INT32_MAX)) return text;
  const auto length = static_cast<int32_t>(text.size());
  // An ill-formed sequence is not white space: trimming stops there.
  int32_t begin = 0;
  while (begin < length) {
    int32_t next = begin;
    UChar32 c;
    U8_NEXT(bytes, next, length, c);
    if (c < 0 || !u_hasBinaryProperty(c, UCHAR_WHITE_SPACE)) break;
    begin = next;
  }
  int32_t end = length;
  while (end > begin) {
    int32_t previous = end;
    UChar32 c;
    // Stepping back never crosses begin, so the two scans cannot overlap on a string that is all
    // white space.
    U8_PREV(bytes, begin, previous, c);
    if (c < 0 || !u_hasBinaryProperty(c, UCHAR_WHITE_SPACE)) break;
    end = previous;
  }
  return text.substr(static_cast<std::size_t>(begin), static_cast<std::size_t>(end - begin));
}

Result<std::string> required_string(const Json& args, std::string_view key) {
  if (!args.is_object()) return fail("INVALID_INPUT");
  auto it = args.find(key);
  if (it == args.end() || !it->is_string()) return fail("INVALID_INPUT");
  const std::string& value = it->get_ref<const std::string&>();
  const std::string_view trimmed = trim_white_space(value);
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(trimmed.data());
  const auto end = static_cast<int32_t>(trimmed.size());
  // The length is checked after trimming, so " ab " counts as 2 bytes.
  if (trimmed.empty() || trimmed.size() > kMaxRequiredStringBytes) return fail("INVALID_INPUT");
  // Ill-formed UTF-8 is refused rather than passed on.
  for (int32_t i = 0; i < end;) {
    UChar32 c;
    U8_NEXT(bytes, i, end, c);
    if (c < 0 || is_refused_character(c)) return fail("INVALID_INPUT");
  }
  return std::string(trimmed);
}

Result<void> refuse_nul(std::string_view text) {
  if (text.find('\0') != std::string_view::npos) return fail("INVALID_INPUT");
  return {};
}

Result<std::string> required_path(const Json& args, std::string_view key) {
  if (args.is_object()) {
    const auto it = args.find(key);
    // This runs first because required_string would refuse the NUL as a control character and
    // answer INVALID_INPUT instead of INVALID_PATH.
    if (it != args.end() && it->is_string() && it->get_ref<const std::string&>().find('\0') != std::string::npos)
      return fail("INVALID_PATH");
  }
  return required_string(args, key);
}

}  // namespace depot
