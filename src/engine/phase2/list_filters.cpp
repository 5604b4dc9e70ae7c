/*
 * Reads filters and paging from loosely typed JSON arguments. A missing key, a key of the wrong
 * type, or a non-object argument falls back to the empty text or to a default instead of raising
 * an error. Only a NUL in a filter, a bad date, or an overlong filter is refused.
 */
#include "engine/phase2/list_filters.hpp"

#include <algorithm>
#include <limits>
#include <optional>

#include "engine/helpers.hpp"

namespace depot {

namespace {

// Returns null both when args is not an object and when the key is missing, so callers treat the
// two cases alike.
const Json* find_key(const Json& args, std::string_view key) {
  if (!args.is_object()) return nullptr;
  auto found = args.find(key);
  return found == args.end() ? nullptr : &*found;
}

// A JSON integer that fits a signed 64-bit value; floating-point numbers
// (20.0, 2e1), texts and larger integers are not one.
std::optional<std::int64_t> int64_arg(const Json& args, std::string_view key) {
  const Json* value = find_key(args, key);
  if (value == nullptr || !value->is_number_integer()) return std::nullopt;
  // An integer above the int64 range, such as 18446744073709551615, gives nullopt, and the limit
  // then falls back to 50.
  if (value->is_number_unsigned()) {
    const auto unsigned_value = value->get<std::uint64_t>();
    if (unsigned_value > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) return std::nullopt;
    return static_cast<std::int64_t>(unsigned_value);
  }
  return value->get<std::int64_t>();
}

const std::string& string_or_empty(const Json& args, std::string_view key) {
  // A static empty string is used so the returned reference stays valid after the call.
  static const std::string kEmpty;
  const Json* value = find_key(args, key);
  return value != nullptr && value->is_string() ? value->get_ref<const std::string&>() : kEmpty;
}

}  // namespace

Result<std::string> arg_str(const Json& args, std::string_view key) {
  const std::string& text = string_or_empty(args, key);
  DEPOT_TRY_VOID(refuse_nul(text));
  return text;
}

Result<std::vector<std::string>> filter_values(const Json& args, std::span<const std::string_view> keys) {
  std::vector<std::string> values;
  values.reserve(keys.size());
  for (auto key : keys) values.push_back(DEPOT_TRY(arg_str(args, key)));
  return values;
}

Result<void> validate_list_filters(const Json& args) {
  // The dates are checked first: a NUL in one makes it no date.
  const std::string& from = string_or_empty(args, "from");
  const std::string& to = string_or_empty(args, "to");
  if (!from.empty()) DEPOT_TRY_VOID(check_date(from));
  if (!to.empty()) DEPOT_TRY_VOID(check_date(to));
  // The two dates have both passed check_date, so they are compared as texts.
  if (!from.empty() && !to.empty() && from > to) return fail("INVALID_DATE");
  for (const auto& text : DEPOT_TRY(filter_values(args, kListFilterKeys))) {
    // A NUL in any filter has already been refused inside filter_values.
    if (text.size() > kMaxFilterBytes) return fail("INVALID_INPUT");
  }
  return {};
}

std::int64_t page_limit(const Json& args) {
  const Json* for_print = find_key(args, "for_print");
  // Only the JSON value true counts as printing; the text "true" does not.
  const bool printing = for_print != nullptr && for_print->is_boolean() && for_print->get<bool>();
  const std::int64_t cap = printing ? kMaxPrintPageLimit : kMaxPageLimit;
  // Worked examples: a limit of 0 gives 1; a limit of 500 gives 200, or 500 when printing.
  return std::clamp(int64_arg(args, "limit").value_or(kDefaultPageLimit), std::int64_t{1}, cap);
}

std::int64_t page_offset(const Json& args) {
  // A negative offset becomes 0.
  return std::clamp(int64_arg(args, "offset").value_or(0), std::int64_t{0}, kMaxPageOffset);
}

}  // namespace depot
