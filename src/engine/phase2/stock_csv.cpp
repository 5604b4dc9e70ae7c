#include "engine/phase2/stock_csv.hpp"

#include <sqlite3.h>

#include <array>
#include <charconv>
#include <cstdint>

#include "engine/phase2/report_csv.hpp"
#include "engine/row_sink.hpp"
#include "engine/stock_listing_query.hpp"
#include "engine/storage_error.hpp"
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
std::string quantity_text(std::int64_t thousandths) {
  const bool negative = thousandths < 0;
  const auto magnitude = negative ? -static_cast<std::uint64_t>(thousandths) : static_cast<std::uint64_t>(thousandths);
  std::string text = negative ? "-" : "";
  text += std::to_string(magnitude / 1000);
  text += '.';
  const std::string fraction = std::to_string(magnitude % 1000);
  text.append(3 - fraction.size(), '0');
  text += fraction;
  return text;
}

// The five cells of each stock row, read as the row mapping reads them:
// text cells only from TEXT values (ill-formed UTF-8 replaced), numbers only
// from INTEGER values (else 0).
class StockCsvText : public RowSink {
 public:
  explicit StockCsvText(std::int64_t expected_rows) : room_(expected_rows), csv_(kHeader) {}

  Result<void> columns(const database::Statement& statement) override {
    for (int column = 0; column < statement.column_count(); ++column) {
      const std::string name = statement.column_name(column);
      for (std::size_t i = 0; i < kKeys.size(); ++i) {
        if (kKeys[i] == name) column_of_[i] = column;  // the later of equal names wins
      }
    }
    return {};
  }

  Result<void> row(const database::Statement& statement) override {
    DEPOT_TRY_VOID(refuse_real_values(statement));
    room_.before_row(csv_, kRoomForOneRow);
    for (std::size_t i = 0; i < 3; ++i) {
      append_quoted_cell(csv_, text_of(statement, column_of_[i]));
      csv_ += ';';
    }
    append_quoted_cell(csv_, quantity_text(integer_of(statement, column_of_[3])));
    csv_ += ';';
    append_quoted_cell(csv_, std::to_string(integer_of(statement, column_of_[4])));
    csv_ += "\r\n";
    return {};
  }

  std::string finish() && { return std::move(csv_); }

 private:
  static constexpr std::array<std::string_view, 5> kKeys{"sku", "name", "warehouse", "quantity", "purchase_price"};

  // Valid until the next call.
  std::string_view text_of(const database::Statement& statement, int column) {
    if (column < 0 || statement.column_type(column) != SQLITE_TEXT) return {};
    const std::string_view text = statement.column_text_view(column);
    if (is_valid_utf8(text)) return text;
    replaced_ = replace_invalid_utf8(text);
    return replaced_;
  }
  static std::int64_t integer_of(const database::Statement& statement, int column) {
    return column >= 0 && statement.column_type(column) == SQLITE_INTEGER ? statement.column_int(column) : 0;
  }

  std::array<int, 5> column_of_{-1, -1, -1, -1, -1};
  RowsTextRoom room_;
  std::string replaced_;
  std::string csv_;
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
  StockCsvText csv(DEPOT_TRY(count_stock_rows(connection)));
  DEPOT_TRY_VOID(query_rows(connection, stock_rows_sql(), {}, csv));
  return std::move(csv).finish();
}

}  // namespace depot
