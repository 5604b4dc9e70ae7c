#pragma once
#include <string>
#include <string_view>

namespace depot {

// Standard Base64 (RFC 4648, "+" and "/") with "=" padding, no line breaks.
std::string encode_base64(std::string_view bytes);

}  // namespace depot
