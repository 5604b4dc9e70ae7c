#pragma once
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace depot {

// Strict standard Base64 (RFC 4648, "+" and "/"): the length a multiple of
// four, "=" padding only at the end, no white space and no stray bits in the
// last group. None for anything else.
std::optional<std::vector<std::uint8_t>> decode_base64_strict(std::string_view text);

}  // namespace depot
