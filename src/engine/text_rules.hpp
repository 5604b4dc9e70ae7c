#pragma once
// Text checks shared by stock posting, inventories and the catalogue.
#include <string_view>

#include "engine/helpers.hpp"

namespace depot {

// True when every character of the text is White_Space (or there is none).
inline bool is_blank(std::string_view text) { return trim_white_space(text).empty(); }

// True when the text holds a character below U+0020, DEL or U+0080..U+009F,
// or is not well-formed UTF-8.
bool has_control_character(std::string_view text);

// The same, except that line feeds are allowed: a text that may span lines
// but holds no tab, carriage return or other control character.
bool has_control_other_than_line_feed(std::string_view text);

}  // namespace depot
