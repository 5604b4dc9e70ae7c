#include "engine/phase2/report_csv.hpp"

#include <sqlite3.h>

#include <charconv>
#include <cstdint>
#include <optional>

#include "engine/helpers.hpp"
#include "engine/phase2/formula_guard.hpp"
#include "engine/storage_error.hpp"
#include "lib/large_text.hpp"
#include "lib/request_command.hpp"
#include "lib/utf8.hpp"

namespace depot {

namespace {

constexpr char kSeparator = ';';
constexpr std::string_view kLineEnd = "\r\n";

// A row's value as a cell reads it: none (null or missing), an integer that
// fits a signed 64-bit value, or text (a string, or the compact JSON text of
// any other value).
struct CellValue {
  enum class Kind { none, integer, text } kind = Kind::none;
  std::int64_t integer = 0;
  std::string_view text;
};

// A JSON value as a cell reads it; `scratch` keeps the text of a value that
// is not a string.
CellValue json_cell_value(const Json* value, std::string& scratch) {
  if (value == nullptr || value->is_null()) return {};
  if (value->is_string()) return {CellValue::Kind::text, 0, value->get_ref<const std::string&>()};
  const bool fits = value->is_number_integer() &&
                    (!value->is_number_unsigned() || value->get<std::uint64_t>() <= static_cast<std::uint64_t>(INT64_MAX));
  if (fits) return {CellValue::Kind::integer, value->get<std::int64_t>(), {}};
  scratch = dump_json(*value);
  return {CellValue::Kind::text, 0, scratch};
}

// A column of the current row as the row mapping reads it (REAL values are
// refused before); `scratch` keeps ill-formed text once replaced.
CellValue statement_cell_value(const database::Statement& statement, int column, std::string& scratch) {
  if (column < 0) return {};
  switch (statement.column_type(column)) {
    case SQLITE_INTEGER: return {CellValue::Kind::integer, statement.column_int(column), {}};
    case SQLITE_TEXT: {
      const std::string_view text = statement.column_text_view(column);
      if (is_valid_utf8(text)) return {CellValue::Kind::text, 0, text};
      scratch = replace_invalid_utf8(text);
      return {CellValue::Kind::text, 0, scratch};
    }
    default: return {};  // NULL and BLOB
  }
}

std::int64_t integer_or_zero(const CellValue& value) {
  return value.kind == CellValue::Kind::integer ? value.integer : 0;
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

void append_enclosed(std::string& out, std::string_view text) {
  out += '"';
  append_double_quoted(out, text);
  out += '"';
}

void append_text_cell(std::string& out, std::string_view text) {
  out += '"';
  if (looks_like_formula(text)) out += '\'';
  append_double_quoted(out, text);
  out += '"';
}

// The cell of one column. The computed value is the stock value in centimes,
// rounded half up: quantity (thousandths) times purchase price (centimes),
// plus 500, divided by 1000.
void append_cell(std::string& out, const ReportColumn& column, const CellValue& value, const CellValue& quantity,
                 const CellValue& purchase_price) {
  if (column.key == "value") {
    const __int128 product = static_cast<__int128>(integer_or_zero(quantity)) * integer_or_zero(purchase_price);
    append_enclosed(out, fixed_point((product + 500) / 1000, 2));
    return;
  }
  if (column.format != ColumnFormat::text) {
    append_enclosed(out, value.kind == CellValue::Kind::integer
                             ? fixed_point(value.integer, static_cast<int>(column.format))
                             : std::string());
    return;
  }
  char digits[24];
  std::string_view text = value.text;
  if (value.kind == CellValue::Kind::integer) {
    text = std::string_view(digits, std::to_chars(digits, digits + sizeof digits, value.integer).ptr);
  }
  // `active` is a 0/1 flag, never a formula: it needs no guard.
  if (column.key == "active") {
    append_enclosed(out, text);
  } else {
    append_text_cell(out, text);
  }
}

void append_header(std::string& csv, const ReportLayout& layout) {
  for (std::size_t i = 0; i < layout.size(); ++i) {
    if (i > 0) csv += kSeparator;
    append_text_cell(csv, layout[i].header);
  }
  csv += kLineEnd;
}

const Json* field(const Json& row, std::string_view key) {
  if (!row.is_object()) return nullptr;
  auto found = row.find(key);
  return found == row.end() ? nullptr : &*found;
}

}  // namespace

void append_double_quoted(std::string& out, std::string_view text) {
  for (std::size_t quote; (quote = text.find('"')) != std::string_view::npos; text.remove_prefix(quote + 1)) {
    out.append(text.substr(0, quote + 1));
    out += '"';
  }
  out.append(text);
}

std::string double_quotes(std::string_view text) {
  std::string doubled;
  doubled.reserve(text.size());
  append_double_quoted(doubled, text);
  return doubled;
}

std::string csv_cell(std::string_view text) {
  std::string cell;
  append_text_cell(cell, text);
  return cell;
}

Result<std::string> export_report_csv(const Json& result) {
  const Json* report = field(result, "report");
  const ReportLayout& layout = report_layout(report != nullptr && report->is_string() ? report->get<std::string>() : "");

  std::string csv;
  append_header(csv, layout);
  const Json* rows = field(result, "rows");
  if (rows == nullptr || !rows->is_array()) return fail("INVALID_INPUT");
  std::string scratch[3];
  for (const auto& row : *rows) {
    const CellValue quantity = json_cell_value(field(row, "quantity"), scratch[0]);
    const CellValue purchase_price = json_cell_value(field(row, "purchase_price"), scratch[1]);
    for (std::size_t i = 0; i < layout.size(); ++i) {
      if (i > 0) csv += kSeparator;
      append_cell(csv, layout[i], json_cell_value(field(row, layout[i].key), scratch[2]), quantity, purchase_price);
    }
    csv += kLineEnd;
  }
  return csv;
}

ReportCsvText::ReportCsvText(std::string_view report) : layout_(report_layout(report)) {
  column_of_.fill(-1);
  append_header(csv_, layout_);
}

Result<void> ReportCsvText::columns(const database::Statement& statement) {
  // When two columns share a name, the later one is the row's value.
  for (int column = 0; column < statement.column_count(); ++column) {
    const std::string name = statement.column_name(column);
    for (std::size_t i = 0; i < layout_.size(); ++i) {
      if (layout_[i].key == name) column_of_[i] = column;
    }
    if (name == "quantity") quantity_ = column;
    if (name == "purchase_price") purchase_price_ = column;
  }
  return {};
}

Result<void> ReportCsvText::row(const database::Statement& statement) {
  DEPOT_TRY_VOID(refuse_real_values(statement));
  make_room(csv_, kRoomForOneRow);
  std::string scratch[3];
  const CellValue quantity = statement_cell_value(statement, quantity_, scratch[0]);
  const CellValue purchase_price = statement_cell_value(statement, purchase_price_, scratch[1]);
  for (std::size_t i = 0; i < layout_.size(); ++i) {
    if (i > 0) csv_ += kSeparator;
    append_cell(csv_, layout_[i], statement_cell_value(statement, column_of_[i], scratch[2]), quantity,
                purchase_price);
  }
  csv_ += kLineEnd;
  return {};
}

}  // namespace depot
