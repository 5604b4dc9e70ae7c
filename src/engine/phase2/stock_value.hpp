#pragma once
// 128-bit sums of quantities (thousandths) and of stock values (thousandths
// × centimes), written as decimal texts: they may exceed what the interface
// can hold in a JSON number.
#include <cstdint>
#include <string>

#include "lib/result.hpp"

namespace depot {

using Wide = __int128;

// The decimal text of a 128-bit integer, with a minus sign only if negative.
std::string wide_to_decimal(Wide value);

// sum += addend; STOCK_LIMIT when the 128-bit sum would overflow.
Result<void> add_wide(Wide& sum, Wide addend);

// A value in thousandths of centimes rounded half up to centimes
// ((value + 500) / 1000, toward zero), as decimal text; STOCK_LIMIT on
// overflow.
Result<std::string> valuation_centimes(Wide value);

}  // namespace depot
