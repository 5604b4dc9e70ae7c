/*
 * Reads the arguments of stock.post into a Document and writes it back as compact JSON text. For
 * each record type, a Field table gives every key, whether it is required, and a reader that
 * assigns one member. read_record walks that table for both the object form and the positional
 * array form, and read_lines runs each line through it with the line table. serialize_document
 * checks every text for valid UTF-8 first, then writes the keys in the tables' fixed order with no
 * white space.
 */
#include "engine/stock_document.hpp"

#include <array>
#include <cstdio>
#include <limits>
#include <span>
#include <string_view>

#include "engine/helpers.hpp"
#include "lib/utf8.hpp"

namespace depot {

namespace {

Result<std::string> read_text(const Json& value) {
  if (!value.is_string()) return fail("INVALID_INPUT");
  // A text holding a NUL character is refused by refuse_nul.
  DEPOT_TRY_VOID(refuse_nul(value.get_ref<const std::string&>()));
  return value.get_ref<const std::string&>();
}

Result<std::optional<std::string>> read_optional_text(const Json& value) {
  // JSON null becomes an absent value; any other non-string fails in read_text.
  if (value.is_null()) return std::optional<std::string>{};
  return DEPOT_TRY(read_text(value));
}

Result<std::optional<std::int64_t>> read_optional_integer(const Json& value) {
  if (value.is_null()) return std::optional<std::int64_t>{};
  return DEPOT_TRY(integer_from_json(value));
}

template <class Record>
struct Field {
  std::string_view key;
  bool required;
  Result<void> (*read)(Record& record, const Json& value);
};

template <class Record>
using Fields = std::span<const Field<Record>>;

// Reads a record whose keys are described by `fields`, in object form (known
// keys only, required ones present) or in array form (values in declared
// order; at least `minimum_values` of them, at most one per field).
template <class Record>
Result<Record> read_record(const Json& value, Fields<Record> fields, std::size_t minimum_values) {
  Record record{};
  if (value.is_array()) {
    // In array form, fewer values than the minimum or more values than fields fails; values are
    // read by position, so the i-th value goes to the i-th field.
    if (value.size() < minimum_values || value.size() > fields.size()) return fail("INVALID_INPUT");
    for (std::size_t i = 0; i < value.size(); ++i) DEPOT_TRY_VOID(fields[i].read(record, value[i]));
    return record;
  }
  if (!value.is_object()) return fail("INVALID_INPUT");
  // One flag per field, so a table may have at most 16 entries.
  std::array<bool, 16> seen{};
  for (const auto& [key, item] : value.items()) {
    std::size_t index = 0;
    while (index < fields.size() && fields[index].key != key) ++index;
    // Any key not in the table fails the whole record.
    if (index == fields.size()) return fail("INVALID_INPUT");
    DEPOT_TRY_VOID(fields[index].read(record, item));
    seen[index] = true;
  }
  for (std::size_t i = 0; i < fields.size(); ++i) {
    // Required keys must appear in object form; optional ones keep the default of Record{}, such
    // as an empty text or an absent number.
    if (fields[i].required && !seen[i]) return fail("INVALID_INPUT");
  }
  return record;
}

// Assigns the result of a typed reader to one member.
template <auto Member, auto Reader>
Result<void> assign(auto& record, const Json& value) {
  // Member and reader are fixed at compile time, so one plain function pointer per table entry
  // serves a member of any type.
  record.*Member = DEPOT_TRY(Reader(value));
  return {};
}

Result<void> read_lines(Document& document, const Json& value) {
  if (!value.is_array()) return fail("INVALID_INPUT");
  document.lines.reserve(value.size());
  // Each line goes through the line table, so a bad line fails the whole document with
  // INVALID_INPUT.
  for (const auto& element : value) document.lines.push_back(DEPOT_TRY(line_from_json(element)));
  return {};
}

// With a minimum of 2, the array form of a line takes product and quantity, then an optional cost.
constexpr std::array<Field<Line>, 3> kLineFields{{
    {"product_id", true, assign<&Line::product_id, read_text>},
    {"quantity", true, assign<&Line::quantity, integer_from_json>},
    {"unit_cost", false, assign<&Line::unit_cost, read_optional_integer>},
}};

// With the table size as the minimum, the array form of a document must give all twelve values.
constexpr std::array<Field<Document>, 12> kDocumentFields{{
    {"kind", true, assign<&Document::kind, read_text>},
    {"date", true, assign<&Document::date, read_text>},
    {"reference", false, assign<&Document::reference, read_text>},
    {"request_id", false, assign<&Document::request_id, read_optional_text>},
    {"external_reference", false, assign<&Document::external_reference, read_text>},
    {"warehouse_id", true, assign<&Document::warehouse_id, read_text>},
    {"destination_id", false, assign<&Document::destination_id, read_optional_text>},
    {"supplier_id", false, assign<&Document::supplier_id, read_optional_text>},
    {"client_id", false, assign<&Document::client_id, read_optional_text>},
    {"reason", true, assign<&Document::reason, read_text>},
    {"notes", false, assign<&Document::notes, read_text>},
    {"lines", true, read_lines},
}};

// --- compact serialisation --------------------------------------------------

// Quotation mark and reverse solidus escaped, the five short control escapes,
// every other control character as \u00xx; everything else as itself.
void append_string(std::string& out, std::string_view text) {
  out += '"';
  for (const char c : text) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\b': out += "\\b"; break;
      case '\f': out += "\\f"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (static_cast<unsigned char>(c) < 0x20) {
          char escape[8];
          std::snprintf(escape, sizeof escape, "\\u%04x", static_cast<unsigned>(static_cast<unsigned char>(c)));
          out += escape;
        } else {
          // Bytes from 0x80 upward are copied as they are, so multi-byte UTF-8 passes through
          // unchanged.
          out += c;
        }
    }
  }
  out += '"';
}

void append_optional_string(std::string& out, const std::optional<std::string>& text) {
  if (text) {
    append_string(out, *text);
  } else {
    out += "null";
  }
}

void append_key(std::string& out, std::string_view key) {
  append_string(out, key);
  out += ':';
}

}  // namespace

Result<std::int64_t> integer_from_json(const Json& value) {
  if (value.is_number_unsigned()) {
    const auto number = value.get<std::uint64_t>();
    // Example: 9223372036854775808, one past the signed maximum, arrives as unsigned and fails;
    // 9223372036854775807 passes.
    if (number > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) return fail("INVALID_INPUT");
    return static_cast<std::int64_t>(number);
  }
  if (value.is_number_integer()) return value.get<std::int64_t>();
  // Fractions and exponents parse as floating point, so they reach this failure, as do strings,
  // booleans and null.
  return fail("INVALID_INPUT");
}

Result<Line> line_from_json(const Json& value) { return read_record<Line>(value, kLineFields, 2); }

Result<Document> document_from_json(const Json& value) {
  return read_record<Document>(value, kDocumentFields, kDocumentFields.size());
}

Result<std::string> serialize_document(const Document& document) {
  const auto text_fields = {std::string_view(document.kind), std::string_view(document.date),
                            std::string_view(document.reference), std::string_view(document.external_reference),
                            std::string_view(document.warehouse_id), std::string_view(document.reason),
                            std::string_view(document.notes)};
  // Every text is checked before any output is written, so a failure returns no partial text.
  for (const auto text : text_fields) {
    if (!is_valid_utf8(text)) return fail("INVALID_INPUT");
  }
  for (const auto* optional : {&document.request_id, &document.destination_id, &document.supplier_id,
                               &document.client_id}) {
    if (*optional && !is_valid_utf8(**optional)) return fail("INVALID_INPUT");
  }
  for (const auto& line : document.lines) {
    if (!is_valid_utf8(line.product_id)) return fail("INVALID_INPUT");
  }

  std::string out;
  // Only a capacity guess; longer documents still grow the string.
  out.reserve(256 + document.lines.size() * 80);
  out += '{';
  append_key(out, "kind"), append_string(out, document.kind), out += ',';
  append_key(out, "date"), append_string(out, document.date), out += ',';
  append_key(out, "reference"), append_string(out, document.reference), out += ',';
  append_key(out, "request_id"), append_optional_string(out, document.request_id), out += ',';
  append_key(out, "external_reference"), append_string(out, document.external_reference), out += ',';
  append_key(out, "warehouse_id"), append_string(out, document.warehouse_id), out += ',';
  append_key(out, "destination_id"), append_optional_string(out, document.destination_id), out += ',';
  append_key(out, "supplier_id"), append_optional_string(out, document.supplier_id), out += ',';
  append_key(out, "client_id"), append_optional_string(out, document.client_id), out += ',';
  append_key(out, "reason"), append_string(out, document.reason), out += ',';
  append_key(out, "notes"), append_string(out, document.notes), out += ',';
  append_key(out, "lines"), out += '[';
  for (std::size_t i = 0; i < document.lines.size(); ++i) {
    const Line& line = document.lines[i];
    if (i > 0) out += ',';
    out += '{';
    append_key(out, "product_id"), append_string(out, line.product_id), out += ',';
    append_key(out, "quantity"), out += std::to_string(line.quantity), out += ',';
    // An absent cost is written as null; quantities and costs are written as plain decimal
    // integers.
    append_key(out, "unit_cost"), out += line.unit_cost ? std::to_string(*line.unit_cost) : "null";
    out += '}';
  }
  out += "]}";
  return out;
}

}  // namespace depot
