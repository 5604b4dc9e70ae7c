#pragma once
// Text checks shared by stock posting and inventories.
#include <string_view>

#include "engine/helpers.hpp"

namespace depot {

// True when every character of the text is White_Space (or there is none).
inline bool is_blank(std::string_view text) { return trim_white_space(text).empty(); }

// True when the text holds a character below U+0020, DEL or U+0080..U+009F,
// or is not well-formed UTF-8.
bool has_control_character(std::string_view text);

}  // namespace depot
