#include "engine/phase2/stock_csv.hpp"

#include <sqlite3.h>

#include <array>
#include <charconv>
#include <cstdint>

#include "engine/phase2/report_csv.hpp"
#include "engine/stock_listing_query.hpp"
#include "engine/stock_pair_walk.hpp"
#include "lib/json_text.hpp"
#include "lib/large_text.hpp"
#include "lib/utf8.hpp"

namespace depot {

namespace {

constexpr std::string_view kHeader = "SKU;Produit;Dépôt;Quantité;Coût unitaire (centimes MAD)\r\n";

// The active products with the stock CSV's values of each: SKU, name and
// purchase price. The units join of the listing is left out: the foreign
// key keeps every product's unit, so it drops no pair.
const std::string kProducts =
    "SELECT p.id,p.name,p.sku,p.purchase_price FROM products p WHERE p.active=1 "
    "ORDER BY p.name COLLATE BINARY,p.id";

// A file's bytes go out in pieces of this size.
constexpr std::size_t kPieceSize = std::size_t{256} << 10;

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

// A text cell is written only from a TEXT value (ill-formed UTF-8 replaced),
// a number only from an INTEGER value (else 0), as the row mapping reads them.
std::string text_of(const StoredValue& value) {
  if (value.type != SQLITE_TEXT) return {};
  return is_valid_utf8(value.bytes) ? value.bytes : replace_invalid_utf8(value.bytes);
}
std::int64_t integer_of(const StoredValue& value) { return value.type == SQLITE_INTEGER ? value.integer : 0; }

enum class Form { csv, json_string };

// The stock CSV's lines, written from the walk into a text: the cells of each
// product (SKU, name; price) and of each warehouse are put together once,
// each line from them and its quantity. In the JSON string form every piece
// is escaped once, as the JSON string of the whole text is the concatenation
// of its pieces' insides.
class StockCsvLines : public StockPairSink {
 public:
  StockCsvLines(Form form, std::string& text, std::int64_t expected_rows)
      : form_(form), text_(text), room_(expected_rows) {
    append(text_, kHeader);
  }
  // Hands the text to `write` whenever it holds a piece.
  void write_in_pieces(const StockCsvWriter* write) { write_ = write; }

  Result<void> warehouses(const std::vector<PairWarehouse>& warehouses) override {
    warehouse_cells_.clear();
    for (const auto& warehouse : warehouses) {
      cell_.clear();
      append_quoted_cell(cell_, text_of(warehouse.name));
      cell_ += ';';
      append(warehouse_cells_.emplace_back(), cell_);
    }
    return {};
  }

  // Columns: SKU, purchase price (after the id and name).
  Result<void> product(std::size_t slot, const PairProduct& product) override {
    if (products_.size() <= slot) products_.resize(slot + 1);
    ProductCells& cells = products_[slot];
    cell_.clear();
    append_quoted_cell(cell_, text_of(product.columns[0]));
    cell_ += ';';
    append_quoted_cell(cell_, text_of(product.name));
    cell_ += ';';
    cells.before.clear();
    append(cells.before, cell_);
    std::array<char, 32> digits;
    cell_.assign(1, ';');
    append_quoted_cell(cell_, integer_text(integer_of(product.columns[1]), digits));
    cell_ += "\r\n";
    cells.after.clear();
    append(cells.after, cell_);
    return {};
  }

  Result<void> pair(std::size_t slot, std::size_t warehouse, std::int64_t quantity) override {
    const ProductCells& cells = products_[slot];
    if (write_ == nullptr) room_.before_row(text_, kRoomForOneRow);
    text_ += cells.before;
    text_ += warehouse_cells_[warehouse];
    // The quantity's digits, point and sign need no escape; its quotes do.
    std::array<char, 32> digits;
    const std::string_view cell = quantity_text(quantity, digits);
    text_ += quote();
    if (starts_like_formula(cell)) text_ += '\'';
    text_ += cell;
    text_ += quote();
    text_ += cells.after;
    if (write_ != nullptr && text_.size() >= kPieceSize) return write_out();
    return {};
  }

  // Hands what is left to `write`.
  Result<void> write_out() {
    if (text_.empty()) return {};
    DEPOT_TRY_VOID((*write_)(text_));
    text_.clear();
    return {};
  }

 private:
  struct ProductCells {
    std::string before;  // SKU and name cells
    std::string after;   // price cell and the line's end
  };
  std::string_view quote() const { return form_ == Form::csv ? "\"" : "\\\""; }
  void append(std::string& out, std::string_view piece) const {
    if (form_ == Form::csv) {
      out += piece;
    } else {
      append_json_string_inside(out, piece);
    }
  }

  Form form_;
  std::string& text_;
  RowsTextRoom room_;
  const StockCsvWriter* write_ = nullptr;
  std::vector<std::string> warehouse_cells_;
  std::vector<ProductCells> products_;
  std::string cell_;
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
  std::string text;
  StockCsvLines lines(Form::csv, text, DEPOT_TRY(count_stock_rows(connection)));
  DEPOT_TRY_VOID(walk_stock_pairs(connection, kProducts, lines));
  return text;
}

Result<JsonText> build_stock_csv_reply(database::Connection& connection) {
  std::string text = "{\"csv\":\"";
  StockCsvLines lines(Form::json_string, text, DEPOT_TRY(count_stock_rows(connection)));
  DEPOT_TRY_VOID(walk_stock_pairs(connection, kProducts, lines));
  text += "\"}";
  return JsonText{std::move(text)};
}

Result<void> write_stock_csv(database::Connection& connection, const StockCsvWriter& write) {
  std::string piece;
  piece.reserve(kPieceSize + kRoomForOneRow);
  StockCsvLines lines(Form::csv, piece, 0);
  lines.write_in_pieces(&write);
  DEPOT_TRY_VOID(walk_stock_pairs(connection, kProducts, lines));
  return lines.write_out();
}

}  // namespace depot
