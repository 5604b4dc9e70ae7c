#include "engine/phase2/report_csv.hpp"

#include <cstdint>
#include <optional>

#include "engine/helpers.hpp"
#include "engine/phase2/formula_guard.hpp"
#include "engine/phase2/report_csv_layouts.hpp"
#include "lib/request_command.hpp"

namespace depot {

namespace {

constexpr std::string_view kSeparator = ";";
constexpr std::string_view kLineEnd = "\r\n";

std::string enclosed(std::string_view text) { return "\"" + double_quotes(text) + "\""; }

// A JSON integer that fits a signed 64-bit value.
std::optional<std::int64_t> as_int64(const Json& value) {
  if (value.is_number_unsigned()) {
    const auto unsigned_value = value.get<std::uint64_t>();
    if (unsigned_value > static_cast<std::uint64_t>(INT64_MAX)) return std::nullopt;
    return static_cast<std::int64_t>(unsigned_value);
  }
  if (value.is_number_integer()) return value.get<std::int64_t>();
  return std::nullopt;
}

// "-" for a negative value, then |value| / 10^decimals, a point and the
// remainder with exactly `decimals` digits: 1500 at 3 gives 1.500.
std::string fixed_point(__int128 value, int decimals) {
  std::string sign = value < 0 ? "-" : "";
  unsigned __int128 magnitude = value < 0 ? static_cast<unsigned __int128>(-(value + 1)) + 1
                                          : static_cast<unsigned __int128>(value);
  unsigned __int128 scale = 1;
  for (int i = 0; i < decimals; ++i) scale *= 10;
  auto digits = [](unsigned __int128 number) {
    std::string text;
    do {
      text.insert(text.begin(), static_cast<char>('0' + static_cast<int>(number % 10)));
      number /= 10;
    } while (number != 0);
    return text;
  };
  std::string fraction = digits(magnitude % scale);
  fraction.insert(0, static_cast<std::size_t>(decimals) - fraction.size(), '0');
  return sign + digits(magnitude / scale) + "." + fraction;
}

const Json* field(const Json& row, std::string_view key) {
  if (!row.is_object()) return nullptr;
  auto found = row.find(key);
  return found == row.end() ? nullptr : &*found;
}

std::int64_t int64_or_zero(const Json& row, std::string_view key) {
  const Json* value = field(row, key);
  return value == nullptr ? 0 : as_int64(*value).value_or(0);
}

// The stock value in centimes, rounded half up: quantity (thousandths) times
// purchase price (centimes), plus 500, divided by 1000.
std::string value_cell(const Json& row) {
  const __int128 product =
      static_cast<__int128>(int64_or_zero(row, "quantity")) * int64_or_zero(row, "purchase_price");
  return enclosed(fixed_point((product + 500) / 1000, 2));
}

std::string number_cell(const Json* value, ColumnFormat format) {
  const auto number = value == nullptr ? std::nullopt : as_int64(*value);
  return enclosed(number ? fixed_point(*number, static_cast<int>(format)) : "");
}

std::string text_of(const Json* value) {
  if (value == nullptr || value->is_null()) return {};
  if (value->is_string()) return value->get<std::string>();
  return dump_json(*value);
}

std::string cell(const Json& row, const ReportColumn& column) {
  if (column.key == "value") return value_cell(row);
  const Json* value = field(row, column.key);
  if (column.format != ColumnFormat::text) return number_cell(value, column.format);
  // `active` is a 0/1 flag, never a formula: it needs no guard.
  if (column.key == "active") return enclosed(text_of(value));
  return csv_cell(text_of(value));
}

template <class Cells>
void append_line(std::string& csv, const Cells& cells) {
  bool first = true;
  for (const auto& text : cells) {
    if (!first) csv += kSeparator;
    csv += text;
    first = false;
  }
  csv += kLineEnd;
}

}  // namespace

std::string double_quotes(std::string_view text) {
  std::string doubled;
  doubled.reserve(text.size());
  for (char c : text) {
    doubled.push_back(c);
    if (c == '"') doubled.push_back('"');
  }
  return doubled;
}

std::string csv_cell(std::string_view text) {
  return enclosed(looks_like_formula(text) ? "'" + std::string(text) : std::string(text));
}

Result<std::string> export_report_csv(const Json& result) {
  const Json* report = field(result, "report");
  const ReportLayout& layout = report_layout(report != nullptr && report->is_string() ? report->get<std::string>() : "");

  std::string csv;
  std::array<std::string, 11> cells;
  for (std::size_t i = 0; i < layout.size(); ++i) cells[i] = csv_cell(layout[i].header);
  append_line(csv, cells);

  const Json* rows = field(result, "rows");
  if (rows == nullptr || !rows->is_array()) return fail("INVALID_INPUT");
  for (const auto& row : *rows) {
    for (std::size_t i = 0; i < layout.size(); ++i) cells[i] = cell(row, layout[i]);
    append_line(csv, cells);
  }
  return csv;
}

}  // namespace depot
