#include "engine/phase2/stock_csv.hpp"

#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>

#include "engine/phase2/report_csv.hpp"
#include "engine/row_sink.hpp"
#include "engine/stock_listing_query.hpp"
#include "engine/storage_error.hpp"
#include "lib/json_text.hpp"
#include "lib/large_text.hpp"
#include "lib/utf8.hpp"

namespace depot {

namespace {

constexpr std::string_view kHeader = "SKU;Produit;Dépôt;Quantité;Coût unitaire (centimes MAD)\r\n";

bool starts_like_formula(std::string_view cell) {
  if (cell.empty()) return false;
  switch (cell.front()) {
    case '=': case '+': case '-': case '@': case '\t': case '\r': return true;
    default: return false;
  }
}

void append_quoted_cell(std::string& out, std::string_view cell) {
  out += '"';
  if (starts_like_formula(cell)) out += '\'';
  append_double_quoted(out, cell);
  out += '"';
}

// Thousandths written with three decimals: 12500 gives 12.500.
std::string_view quantity_text(std::int64_t thousandths, std::array<char, 32>& digits) {
  const bool negative = thousandths < 0;
  const auto magnitude = negative ? -static_cast<std::uint64_t>(thousandths) : static_cast<std::uint64_t>(thousandths);
  char* end = digits.data();
  if (negative) *end++ = '-';
  end = std::to_chars(end, digits.data() + digits.size(), magnitude / 1000).ptr;
  const auto fraction = static_cast<unsigned>(magnitude % 1000);
  *end++ = '.';
  *end++ = static_cast<char>('0' + fraction / 100);
  *end++ = static_cast<char>('0' + fraction / 10 % 10);
  *end++ = static_cast<char>('0' + fraction % 10);
  return {digits.data(), static_cast<std::size_t>(end - digits.data())};
}

std::string_view integer_text(std::int64_t value, std::array<char, 32>& digits) {
  const char* end = std::to_chars(digits.data(), digits.data() + digits.size(), value).ptr;
  return {digits.data(), static_cast<std::size_t>(end - digits.data())};
}

// The five cells of each row of the stock CSV's statement (SKU, product name,
// warehouse name, quantity, purchase price, in that order), read as the row
// mapping reads them: text cells only from TEXT values (ill-formed UTF-8
// replaced), numbers only from INTEGER values (else 0). The text is the CSV
// itself, or the reply {"csv": <the CSV>} that carries it as a JSON string,
// written line by line.
class StockCsvText : public RowSink {
 public:
  enum class Form { csv, reply };

  StockCsvText(std::int64_t expected_rows, Form form) : form_(form), room_(expected_rows) {
    if (form_ == Form::csv) {
      text_ = kHeader;
    } else {
      text_ = "{\"csv\":\"";
      append_json_string_inside(text_, kHeader);
    }
  }

  Result<void> columns(const database::Statement&) override { return {}; }

  Result<void> row(const database::Statement& statement) override {
    DEPOT_TRY_VOID(values_.read(statement));
    if (form_ == Form::csv) {
      room_.before_row(text_, kRoomForOneRow);
      append_line(text_);
    } else {
      line_.clear();
      append_line(line_);
      room_.before_row(text_, std::max(kRoomForOneRow, line_.size() * 6));
      append_json_string_inside(text_, line_);
    }
    return {};
  }

  std::string finish() && {
    if (form_ == Form::reply) text_ += "\"}";
    return std::move(text_);
  }

 private:
  void append_line(std::string& out) {
    for (int column = 0; column < 3; ++column) {
      append_quoted_cell(out, text_of(column));
      out += ';';
    }
    std::array<char, 32> digits;
    append_quoted_cell(out, quantity_text(integer_of(3), digits));
    out += ';';
    append_quoted_cell(out, integer_text(integer_of(4), digits));
    out += "\r\n";
  }

  // Valid until the next call.
  std::string_view text_of(int column) {
    if (values_.type(column) != SQLITE_TEXT) return {};
    const std::string_view text = values_.text(column);
    if (is_valid_utf8(text)) return text;
    replaced_ = replace_invalid_utf8(text);
    return replaced_;
  }
  std::int64_t integer_of(int column) const {
    return values_.type(column) == SQLITE_INTEGER ? values_.integer(column) : 0;
  }

  Form form_;
  RowValues values_;
  RowsTextRoom room_;
  std::string replaced_;
  std::string line_;
  std::string text_;
};

}  // namespace

std::vector<std::string> quote_csv_cells(const std::vector<std::string>& cells) {
  std::vector<std::string> quoted;
  quoted.reserve(cells.size());
  for (const auto& cell : cells) {
    quoted.emplace_back();
    append_quoted_cell(quoted.back(), cell);
  }
  return quoted;
}

Result<std::string> build_stock_csv(database::Connection& connection) {
  StockCsvText csv(DEPOT_TRY(count_stock_rows(connection)), StockCsvText::Form::csv);
  DEPOT_TRY_VOID(query_rows(connection, stock_csv_rows_sql(), {}, csv));
  return std::move(csv).finish();
}

Result<JsonText> build_stock_csv_reply(database::Connection& connection) {
  StockCsvText csv(DEPOT_TRY(count_stock_rows(connection)), StockCsvText::Form::reply);
  DEPOT_TRY_VOID(query_rows(connection, stock_csv_rows_sql(), {}, csv));
  return JsonText{std::move(csv).finish()};
}

}  // namespace depot
