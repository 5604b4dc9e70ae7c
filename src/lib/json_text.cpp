#include "lib/json_text.hpp"

#include <array>
#include <charconv>

#include "lib/utf8.hpp"

namespace depot {

namespace {

// How a byte of well-formed UTF-8 is written inside a JSON string: 0 as it
// is, else the short escape letter, or 'u' for \u00XX (lower-case hex, as
// the JSON writer does).
constexpr std::array<char, 256> kEscapes = [] {
  std::array<char, 256> escapes{};
  for (int c = 0; c < 0x20; ++c) escapes[static_cast<std::size_t>(c)] = 'u';
  escapes['\b'] = 'b';
  escapes['\t'] = 't';
  escapes['\n'] = 'n';
  escapes['\f'] = 'f';
  escapes['\r'] = 'r';
  escapes['"'] = '"';
  escapes['\\'] = '\\';
  return escapes;
}();

char escape_of(char c) { return kEscapes[static_cast<unsigned char>(c)]; }

void append_escaped(std::string& out, std::string_view text) {
  out.push_back('"');
  std::size_t run = 0;  // start of the bytes not yet copied
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char escape = escape_of(text[i]);
    if (escape == 0) continue;
    out.append(text.substr(run, i - run));
    run = i + 1;
    if (escape != 'u') {
      out.push_back('\\');
      out.push_back(escape);
      continue;
    }
    static constexpr char kHex[] = "0123456789abcdef";
    const auto byte = static_cast<unsigned char>(text[i]);
    out.append("\\u00");
    out.push_back(kHex[byte >> 4]);
    out.push_back(kHex[byte & 0xF]);
  }
  out.append(text.substr(run));
  out.push_back('"');
}

std::size_t escaped_size(std::string_view text) {
  std::size_t size = 2;
  for (char c : text) {
    const char escape = escape_of(c);
    size += escape == 0 ? 1 : escape == 'u' ? 6 : 2;
  }
  return size;
}

}  // namespace

void append_json_string(std::string& out, std::string_view text) {
  if (is_valid_utf8(text)) {
    append_escaped(out, text);
  } else {
    append_escaped(out, replace_invalid_utf8(text));
  }
}

std::size_t json_string_size(std::string_view text) {
  return is_valid_utf8(text) ? escaped_size(text) : escaped_size(replace_invalid_utf8(text));
}

void append_json_integer(std::string& out, std::int64_t value) {
  char digits[24];
  const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
  out.append(digits, end);
}

}  // namespace depot
