/*
 * A single linear scan rejects texts nested too deeply before the recursive parser sees them. Both
 * kinds of failure come back as INVALID_JSON.
 */
#include "lib/request_json.hpp"

namespace depot {

bool json_nesting_within_bound(std::string_view text) {
  std::size_t depth = 0;
  bool in_string = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (in_string) {
      if (c == '\\') {
        ++i;  // the escaped character, a quote included, is part of the string
      } else if (c == '"') {
        in_string = false;
      }
      continue;
    }
    if (c == '"') {
      in_string = true;
    } else if (c == '[' || c == '{') {
      // For example, sixty-five opening brackets in a row make the depth 65, which exceeds 64, so
      // the scan stops at once.
      if (++depth > kMaxJsonNesting) return false;
    } else if ((c == ']' || c == '}') && depth > 0) {
      --depth;
    }
  }
  return true;
}

Result<Json> parse_request_json(std::string_view text) {
  if (!json_nesting_within_bound(text)) return fail("INVALID_JSON");
  // With exceptions off, a syntax error yields a discarded value instead of throwing.
  Json value = Json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (value.is_discarded()) return fail("INVALID_JSON");
  return value;
}

}  // namespace depot
