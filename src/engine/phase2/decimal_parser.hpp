#pragma once
// Decimal numbers written in imported CSV cells, read exactly into the scaled
// integers the database stores: centimes (scale 2) and thousandths (scale 3).
#include <cstdint>
#include <string_view>

#include "lib/result.hpp"

namespace depot {

// Largest accepted value in scaled units.
inline constexpr std::int64_t kMaxDecimalValue = 1'000'000'000'000;

// The trimmed text as ASCII digits with at most one point or comma and at
// most `scale` decimals, times 10^scale, from 0 to kMaxDecimalValue. Never
// rounds; no sign, exponent, blank inside or thousands separator. Anything
// else answers INVALID_NUMBER.
Result<std::int64_t> parse_decimal(std::string_view text, int scale);

}  // namespace depot
