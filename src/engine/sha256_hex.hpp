#pragma once
#include <string>
#include <string_view>

#include "lib/result.hpp"

namespace depot {

// SHA-256 of the bytes as 64 lower-case hex digits; STORAGE_ERROR when the
// digest cannot be computed.
Result<std::string> sha256_hex(std::string_view bytes);

}  // namespace depot
