/*
 * Turns one JSON field of a catalogue record into the SQL value its column stores.
 * read_catalog_field chooses a reader by the field's rule, and each reader either returns the
 * value to bind or fails with INVALID_INPUT. Missing keys and non-object records read as null
 * through record_value, so each rule also decides what absence means.
 */
#include "engine/catalog_fields.hpp"

#include <algorithm>
#include <limits>
#include <string>

#include "engine/catalog_permissions.hpp"
#include "engine/helpers.hpp"
#include "engine/text_rules.hpp"

namespace depot {

namespace {

// 10^12, the upper bound for amounts and the stock maximum.
constexpr std::int64_t kMaxAmount = 1'000'000'000'000;
// Limits on the raw text cover blanks too, before trimming.
constexpr std::size_t kMaxRawText = 2000;
constexpr std::size_t kMaxName = 200;
constexpr std::size_t kMaxCode = 80;
constexpr std::size_t kMaxReference = 200;

// A JSON integer within 0 .. 10^12; nothing else.
Result<database::SqlValue> read_bounded_integer(const Json& value) {
  // The unsigned case comes first so values above the int64 range are compared as uint64 and not
  // wrapped.
  if (value.is_number_unsigned()) {
    const auto number = value.get<std::uint64_t>();
    if (number <= static_cast<std::uint64_t>(kMaxAmount)) return static_cast<std::int64_t>(number);
  } else if (value.is_number_integer()) {
    const auto number = value.get<std::int64_t>();
    if (number >= 0 && number <= kMaxAmount) return number;
  }
  // Negative numbers, floats, strings and out-of-range integers all end here.
  return fail("INVALID_INPUT");
}

Result<database::SqlValue> read_code(const Json& record, std::string_view column) {
  std::string text = DEPOT_TRY(required_string(record, column));
  if (text.size() > kMaxCode) return fail("INVALID_INPUT");
  return text;
}

Result<database::SqlValue> read_name_field(const Json& record) {
  std::string text = DEPOT_TRY(read_record_name(record));
  // The general text rule bounds the text as sent, blanks included.
  if (record_value(record, "name").get_ref<const std::string&>().size() > kMaxRawText) return fail("INVALID_INPUT");
  return text;
}

Result<database::SqlValue> read_optional_reference(const Json& value) {
  // Any non-string, a number included, stores NULL rather than failing.
  if (!value.is_string()) return nullptr;
  const auto& raw = value.get_ref<const std::string&>();
  DEPOT_TRY_VOID(refuse_nul(raw));
  std::string text(trim_white_space(raw));
  if (text.empty()) return nullptr;
  // The raw length is checked only for non-blank text, so 300 spaces store NULL instead of being
  // refused.
  if (raw.size() > kMaxReference) return fail("INVALID_INPUT");
  return text;
}

// A barcode the product import would take back: a tab or a carriage return
// inside it is refused rather than stored.
Result<database::SqlValue> read_barcode(const Json& value) {
  database::SqlValue barcode = DEPOT_TRY(read_optional_reference(value));
  const auto* text = std::get_if<std::string>(&barcode);
  if (text != nullptr && has_control_other_than_line_feed(*text)) return fail("INVALID_INPUT");
  return barcode;
}

Result<database::SqlValue> read_text(const Json& value) {
  // Unlike references, a missing or non-string text stores an empty string, not NULL.
  if (!value.is_string()) return std::string();
  const auto& raw = value.get_ref<const std::string&>();
  if (raw.size() > kMaxRawText) return fail("INVALID_INPUT");
  DEPOT_TRY_VOID(refuse_nul(raw));
  return std::string(trim_white_space(raw));
}

}  // namespace

const Json& record_value(const Json& record, std::string_view key) {
  // Static, so the returned reference stays valid after the call.
  static const Json kNull = nullptr;
  if (!record.is_object()) return kNull;
  auto found = record.find(key);
  return found != record.end() ? *found : kNull;
}

Result<std::string> read_record_name(const Json& record) {
  std::string text = DEPOT_TRY(required_string(record, "name"));
  if (text.size() > kMaxName) return fail("INVALID_INPUT");
  return text;
}

Result<std::int64_t> read_active(const Json& record) {
  const Json& value = record_value(record, "active");
  if (value.is_boolean()) return value.get<bool>() ? 1 : 0;
  if (value.is_number_unsigned()) {
    const auto number = value.get<std::uint64_t>();
    // An unsigned value above the int64 maximum, such as 2^63, reads as 1, while 2 is refused.
    if (number > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) return 1;
    if (number <= 1) return static_cast<std::int64_t>(number);
    return fail("INVALID_INPUT");
  }
  if (value.is_number_integer()) {
    const auto number = value.get<std::int64_t>();
    if (number == 0 || number == 1) return number;
    return fail("INVALID_INPUT");
  }
  // Strings, null, floats and a missing key all keep the record active.
  return 1;
}

Result<database::SqlValue> read_catalog_field(const Json& record, const CatalogField& field) {
  const Json& value = record_value(record, field.column);
  switch (field.rule) {
    case FieldRule::name:
      // The name rule always reads the "name" key, whatever the field's column is.
      return read_name_field(record);
    case FieldRule::code:
      return read_code(record, field.column);
    case FieldRule::optional_reference:
      return read_optional_reference(value);
    case FieldRule::barcode:
      return read_barcode(value);
    case FieldRule::active:
      return DEPOT_TRY(read_active(record));
    case FieldRule::amount:
      // An absent amount stores 0, while an absent maximum (next case) stores NULL.
      if (value.is_null()) return std::int64_t{0};
      return read_bounded_integer(value);
    case FieldRule::maximum:
      if (value.is_null()) return nullptr;
      return read_bounded_integer(value);
    case FieldRule::permissions:
      return DEPOT_TRY(read_role_permissions(value));
    case FieldRule::text:
      return read_text(value);
  }
  // Reached only for a rule value outside the enumerators listed.
  return fail("INVALID_INPUT");
}

}  // namespace depot
