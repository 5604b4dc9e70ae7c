/*
 * Turns 128-bit sums into decimal text, adds them with overflow detection, and rounds thousandths
 * of centimes to whole centimes.
 */
#include "engine/phase2/stock_value.hpp"

#include <algorithm>

namespace depot {

std::string wide_to_decimal(Wide value) {
  if (value == 0) return "0";
  const bool negative = value < 0;
  std::string digits;
  // Digits are taken from the negative side, which also holds the minimum.
  if (!negative) value = -value;
  while (value != 0) {
    // The value is at most zero here, so the remainder lies in -9..0; for -123, -3 gives '3'.
    digits.push_back(static_cast<char>('0' - static_cast<int>(value % 10)));
    value /= 10;
  }
  if (negative) digits.push_back('-');
  std::ranges::reverse(digits);
  return digits;
}

Result<void> add_wide(Wide& sum, Wide addend) {
  if (__builtin_add_overflow(sum, addend, &sum)) return fail("STOCK_LIMIT");
  return {};
}

Result<std::string> valuation_centimes(Wide value) {
  // 1499 becomes 1999/1000 = 1; 1500 becomes 2000/1000 = 2.
  DEPOT_TRY_VOID(add_wide(value, 500));
  return wide_to_decimal(value / 1000);
}

}  // namespace depot
