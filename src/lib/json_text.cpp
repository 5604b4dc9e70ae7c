#include "lib/json_text.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>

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

// The bytes an escape adds to its byte: 1 for \n, 5 for \u00XX.
std::size_t growth_of(char c) {
  const char escape = escape_of(c);
  return escape == 0 ? 0 : escape == 'u' ? 5 : 1;
}

// True when one of the eight bytes needs an escape: below 0x20, the quote or
// the backslash (exact for any byte values).
bool any_escaped(std::uint64_t eight) {
  constexpr std::uint64_t kOnes = 0x0101010101010101ULL, kHighs = 0x8080808080808080ULL;
  const auto has_zero = [](std::uint64_t v) { return ((v - kOnes) & ~v & kHighs) != 0; };
  const bool control = ((eight - kOnes * 0x20) & ~eight & kHighs) != 0;
  return control || has_zero(eight ^ (kOnes * '"')) || has_zero(eight ^ (kOnes * '\\'));
}

// The bytes the escapes of the text add; runs without any, the usual text,
// are passed eight bytes at a time.
std::size_t escape_growth(std::string_view text) {
  std::size_t growth = 0, i = 0;
  for (; i + 8 <= text.size(); i += 8) {
    std::uint64_t eight;
    std::memcpy(&eight, text.data() + i, sizeof eight);
    if (!any_escaped(eight)) continue;
    for (std::size_t j = i; j < i + 8; ++j) growth += growth_of(text[j]);
  }
  for (; i < text.size(); ++i) growth += growth_of(text[i]);
  return growth;
}

// Writes the text escaped at `next`; answers the end of what it wrote (at
// most six bytes for each byte of the text).
char* write_escaped(std::string_view text, char* next) {
  std::size_t i = 0;
  while (i < text.size()) {
    if (i + 8 <= text.size()) {
      std::uint64_t eight;
      std::memcpy(&eight, text.data() + i, sizeof eight);
      if (!any_escaped(eight)) {
        std::memcpy(next, &eight, sizeof eight);
        next += 8;
        i += 8;
        continue;
      }
    }
    // Eight bytes (or the last few) one by one.
    for (const std::size_t stop = std::min(text.size(), i + 8); i < stop; ++i) {
      const char c = text[i];
      const char escape = escape_of(c);
      if (escape == 0) {
        *next++ = c;
        continue;
      }
      *next++ = '\\';
      if (escape != 'u') {
        *next++ = escape;
        continue;
      }
      static constexpr char kHex[] = "0123456789abcdef";
      const auto byte = static_cast<unsigned char>(c);
      *next++ = 'u';
      *next++ = '0';
      *next++ = '0';
      *next++ = kHex[byte >> 4];
      *next++ = kHex[byte & 0xF];
    }
  }
  return next;
}

// The text escaped, without the enclosing quotes, a block at a time, written
// in place: where the string has room for the worst case (six bytes a byte)
// at once, else after counting the block's exact size.
void append_escaped_inside(std::string& out, std::string_view text) {
  constexpr std::size_t kBlock = 4096;
  for (std::size_t at = 0; at < text.size(); at += kBlock) {
    const std::string_view block = text.substr(at, kBlock);
    const std::size_t start = out.size();
    const std::size_t room = out.capacity() - start >= 6 * block.size() ? 6 * block.size()
                                                                         : block.size() + escape_growth(block);
    out.resize_and_overwrite(start + room, [&](char* data, std::size_t) {
      return static_cast<std::size_t>(write_escaped(block, data + start) - data);
    });
  }
}

std::size_t escaped_size(std::string_view text) { return 2 + text.size() + escape_growth(text); }

}  // namespace

void append_json_string(std::string& out, std::string_view text) {
  out.push_back('"');
  append_json_string_inside(out, text);
  out.push_back('"');
}

void append_json_string_inside(std::string& out, std::string_view text) {
  if (is_valid_utf8(text)) {
    append_escaped_inside(out, text);
  } else {
    append_escaped_inside(out, replace_invalid_utf8(text));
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
