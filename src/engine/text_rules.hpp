#pragma once
// Text checks shared by stock posting and inventories: Unicode White_Space
// trimming and control characters.
#include <string_view>

namespace depot {

// `text` without the Unicode White_Space characters at both ends. Trimming
// stops at a byte sequence that is not well-formed UTF-8.
std::string_view trim_white_space(std::string_view text);

// True when every character of the text is White_Space (or there is none).
inline bool is_blank(std::string_view text) { return trim_white_space(text).empty(); }

// True when the text holds a character below U+0020, DEL or U+0080..U+009F
// (or is not well-formed UTF-8).
bool has_control_character(std::string_view text);

}  // namespace depot
