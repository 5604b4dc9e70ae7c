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

Result<std::string> required_string(const Json& args, std::string_view key) {
  if (!args.is_object()) return fail("INVALID_INPUT");
  auto it = args.find(key);
  if (it == args.end() || !it->is_string()) return fail("INVALID_INPUT");
  const std::string& value = it->get_ref<const std::string&>();
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(value.data());
  const auto length = static_cast<int32_t>(value.size());
  if (value.size() > static_cast<std::size_t>(INT32_MAX)) return fail("INVALID_INPUT");

  // Trim every Unicode White_Space character from both ends; ill-formed UTF-8
  // is refused rather than passed on.
  int32_t begin = 0;
  while (begin < length) {
    int32_t next = begin;
    UChar32 c;
    U8_NEXT(bytes, next, length, c);
    if (c < 0) return fail("INVALID_INPUT");
    if (!u_hasBinaryProperty(c, UCHAR_WHITE_SPACE)) break;
    begin = next;
  }
  int32_t end = length;
  while (end > begin) {
    int32_t previous = end;
    UChar32 c;
    U8_PREV(bytes, begin, previous, c);
    if (c < 0) return fail("INVALID_INPUT");
    if (!u_hasBinaryProperty(c, UCHAR_WHITE_SPACE)) break;
    end = previous;
  }

  const auto size = static_cast<std::size_t>(end - begin);
  if (size == 0 || size > kMaxRequiredStringBytes) return fail("INVALID_INPUT");
  for (int32_t i = begin; i < end;) {
    UChar32 c;
    U8_NEXT(bytes, i, end, c);
    if (c < 0 || is_refused_character(c)) return fail("INVALID_INPUT");
  }
  return value.substr(static_cast<std::size_t>(begin), size);
}

}  // namespace depot
