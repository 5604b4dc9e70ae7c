#pragma once
// How the lists and reports read their filters and paging from the JSON
// arguments. A filter is a text taken exactly as sent; anything that is not a
// JSON string means "no filter" (the empty text), and every query condition
// is written to hold when its filter is empty. Paging is clamped, never
// refused. None of these functions touches the database.
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "lib/result.hpp"

namespace depot {

// The filter keys in their fixed order (the movement ledger binds them as
// its parameters ?1..?10 in this order).
inline constexpr std::array<std::string_view, 10> kListFilterKeys{
    "from", "to", "warehouse_id", "product_id", "kind", "category_id", "search", "operator_id", "document_id",
    "reference"};

inline constexpr std::int64_t kDefaultPageLimit = 50;
inline constexpr std::int64_t kMaxPageLimit = 200;
inline constexpr std::int64_t kMaxPrintPageLimit = 2000;
inline constexpr std::int64_t kMaxPageOffset = 10'000'000;
inline constexpr std::size_t kMaxFilterBytes = 2000;

// args[key] when it is a JSON string, untrimmed; otherwise the empty text
// (also when args is not an object). INVALID_INPUT for a text holding U+0000,
// which no query may be given (refuse_nul).
Result<std::string> arg_str(const Json& args, std::string_view key);

// arg_str for each key, in the order of the keys.
Result<std::vector<std::string>> filter_values(const Json& args, std::span<const std::string_view> keys);

// INVALID_DATE for a non-empty `from`/`to` that is not a real %Y-%m-%d date or
// a `from` later than `to`; then INVALID_INPUT for any of the ten filter
// texts over 2000 bytes or holding U+0000.
Result<void> validate_list_filters(const Json& args);

// Rows per page from `limit`: 50 unless it is a JSON integer, clamped to
// 1..200, or 1..2000 when `for_print` is the JSON value true.
std::int64_t page_limit(const Json& args);

// Rows to skip from `offset`: 0 unless it is a JSON integer, clamped to
// 0..10,000,000.
std::int64_t page_offset(const Json& args);

}  // namespace depot
