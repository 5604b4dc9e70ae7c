#include "engine/phase2/report_csv.hpp"

#include <sqlite3.h>

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <optional>

#include "engine/helpers.hpp"
#include "engine/phase2/formula_guard.hpp"
#include "engine/storage_error.hpp"
#include "lib/json_text.hpp"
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
CellValue row_cell_value(const RowValues& values, int column, std::string& scratch) {
  if (column < 0) return {};
  switch (values.type(column)) {
    case SQLITE_INTEGER: return {CellValue::Kind::integer, values.integer(column), {}};
    case SQLITE_TEXT: {
      const std::string_view text = values.text(column);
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
// remainder with exactly `decimals` digits (2 or 3): 1500 at 3 gives 1.500.
template <class Unsigned>
void append_fixed_point(std::string& out, bool negative, Unsigned magnitude, int decimals) {
  const Unsigned scale = decimals == 3 ? 1000 : 100;
  Unsigned whole = magnitude / scale;
  auto fraction = static_cast<unsigned>(magnitude % scale);
  char digits[64];  // written from the end
  char* begin = digits + sizeof digits;
  for (int i = 0; i < decimals; ++i, fraction /= 10) *--begin = static_cast<char>('0' + fraction % 10);
  *--begin = '.';
  do *--begin = static_cast<char>('0' + static_cast<int>(whole % 10));
  while ((whole /= 10) != 0);
  if (negative) *--begin = '-';
  out.append(begin, static_cast<std::size_t>(digits + sizeof digits - begin));
}

void append_fixed_point(std::string& out, std::int64_t value, int decimals) {
  const std::uint64_t magnitude = value < 0 ? -static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
  append_fixed_point(out, value < 0, magnitude, decimals);
}

// The stock value in centimes, rounded half up: quantity (thousandths) times
// purchase price (centimes), plus 500, divided by 1000, in 128 bits where 64
// do not hold it.
void append_stock_value(std::string& out, std::int64_t quantity, std::int64_t price) {
  std::int64_t product;
  if (!__builtin_mul_overflow(quantity, price, &product) && product <= INT64_MAX - 500) {
    return append_fixed_point(out, (product + 500) / 1000, 2);
  }
  const __int128 value = (static_cast<__int128>(quantity) * price + 500) / 1000;
  const unsigned __int128 magnitude =
      value < 0 ? static_cast<unsigned __int128>(-(value + 1)) + 1 : static_cast<unsigned __int128>(value);
  append_fixed_point(out, value < 0, magnitude, 2);
}

void append_text_cell(std::string& out, std::string_view text) {
  out += '"';
  if (needs_formula_guard(text)) out += '\'';
  append_double_quoted(out, text);
  out += '"';
}

// How a column's cell is written: the computed stock value, a number, the
// 0/1 `active` flag (never a formula, no guard) or guarded text.
enum class CellKind { value, number, active, text };

CellKind cell_kind(const ReportColumn& column) {
  if (column.key == "value") return CellKind::value;
  if (column.format != ColumnFormat::text) return CellKind::number;
  return column.key == "active" ? CellKind::active : CellKind::text;
}

// The cell of one column. Numbers hold no quote, so enclosing them needs no
// doubling.
void append_cell(std::string& out, const ReportColumn& column, CellKind kind, const CellValue& value,
                 const CellValue& quantity, const CellValue& purchase_price) {
  switch (kind) {
    case CellKind::value:
      out += '"';
      append_stock_value(out, integer_or_zero(quantity), integer_or_zero(purchase_price));
      out += '"';
      return;
    case CellKind::number:
      out += '"';
      if (value.kind == CellValue::Kind::integer) append_fixed_point(out, value.integer, static_cast<int>(column.format));
      out += '"';
      return;
    case CellKind::active:
    case CellKind::text: {
      char digits[24];
      std::string_view text = value.text;
      if (value.kind == CellValue::Kind::integer) {
        text = std::string_view(digits, std::to_chars(digits, digits + sizeof digits, value.integer).ptr);
      }
      if (kind == CellKind::text) return append_text_cell(out, text);
      out += '"';
      append_double_quoted(out, text);
      out += '"';
      return;
    }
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
      append_cell(csv, layout[i], cell_kind(layout[i]), json_cell_value(field(row, layout[i].key), scratch[2]),
                  quantity, purchase_price);
    }
    csv += kLineEnd;
  }
  return csv;
}

ReportCsvText::ReportCsvText(std::string_view report, Kept kept) : layout_(report_layout(report)), kept_(kept) {
  column_of_.fill(-1);
  for (std::size_t i = 0; i < layout_.size(); ++i) kinds_[i] = static_cast<int>(cell_kind(layout_[i]));
  reply_ = "{\"csv\":\"";
  std::string& header = kept_ == Kept::csv_too ? csv_ : line_;
  append_header(header, layout_);
  add_to_reply(header, 0);
}

void ReportCsvText::add_to_reply(const std::string& line, std::size_t start) {
  const std::string_view added = std::string_view(line).substr(start);
  reply_room_.before_row(reply_, std::max(kRoomForOneRow, added.size() * 6));
  append_json_string_inside(reply_, added);
}

JsonText ReportCsvText::reply(const Json& rows) && {
  reply_ += "\",\"rows\":";
  reply_ += dump_json(rows);
  reply_ += '}';
  return JsonText{std::move(reply_)};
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
  DEPOT_TRY_VOID(values_.read(statement));
  std::string& line = kept_ == Kept::csv_too ? csv_ : line_;
  if (kept_ == Kept::csv_too) {
    csv_room_.before_row(csv_, kRoomForOneRow);
  } else {
    line_.clear();
  }
  const std::size_t start = line.size();
  const CellValue quantity = row_cell_value(values_, quantity_, scratch_[0]);
  const CellValue purchase_price = row_cell_value(values_, purchase_price_, scratch_[1]);
  for (std::size_t i = 0; i < layout_.size(); ++i) {
    if (i > 0) line += kSeparator;
    append_cell(line, layout_[i], static_cast<CellKind>(kinds_[i]),
                row_cell_value(values_, column_of_[i], scratch_[2]), quantity, purchase_price);
  }
  line += kLineEnd;
  add_to_reply(line, start);
  return {};
}

}  // namespace depot
