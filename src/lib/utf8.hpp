#pragma once
#include <string>
#include <string_view>

namespace depot {

// True when the bytes are well-formed UTF-8 (no overlong forms, no surrogates,
// nothing above U+10FFFF).
bool is_valid_utf8(std::string_view bytes);

// The text with every ill-formed sequence replaced by U+FFFD, one replacement
// per maximal ill-formed subpart (the usual decoder convention).
std::string replace_invalid_utf8(std::string_view bytes);

}  // namespace depot
