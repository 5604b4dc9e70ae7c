#pragma once
// Reading the JSON text of a request from outside (the page, the driver, the
// test host). Parsing and every later walk over the value (copies, the
// operations' own reading of their arguments) recurse once per level of
// nesting, so the text's nesting is bounded before anything parses it.
#include <cstddef>
#include <string_view>

#include "lib/result.hpp"

namespace depot {

// Deepest nesting of arrays and objects accepted in a request; the request's
// own envelope counts as the first level.
inline constexpr std::size_t kMaxJsonNesting = 64;

// True when no array or object in the text lies more than kMaxJsonNesting
// levels deep. Brackets inside strings do not count. One pass, no
// recursion: safe on any input, valid JSON or not.
bool json_nesting_within_bound(std::string_view text);

// The parsed value, or INVALID_JSON when the text is not JSON or nests
// deeper than the bound.
Result<Json> parse_request_json(std::string_view text);

}  // namespace depot
