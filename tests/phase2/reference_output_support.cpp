/*
 * Rebuilds CSV text from JSON rows so tests can compare it with the engine's direct output.
 * query_rows turns each row of a prepared statement into a JSON object keyed by column name.
 * stock_csv writes five fixed columns per row. report_csv picks a column layout from the result's
 * report name and writes one semicolon-separated line per row, each ending in CRLF. Every cell is
 * wrapped in quotes with inner quotes doubled. Integer thousandths and centimes become fixed-point
 * text through 128-bit arithmetic, so the product of two 64-bit values cannot overflow.
 */
#include "phase2/reference_output.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>

#include "database/row_mapping.hpp"
#include "engine/helpers.hpp"
#include "engine/phase2/report_csv_layouts.hpp"
#include "lib/request_command.hpp"

namespace depot::testing::reference {

namespace {

// Doubles each quote character, so a"b becomes a""b; all other bytes are copied unchanged.
std::string double_quotes(std::string_view text) {
  std::string doubled;
  for (char c : text) {
    doubled.push_back(c);
    if (c == '"') doubled.push_back('"');
  }
  return doubled;
}

std::string enclosed(std::string_view text) { return "\"" + double_quotes(text) + "\""; }

// The formula test reads the first character left after trim_white_space, but the apostrophe goes
// before the untrimmed text, so " +1" becomes "' +1". Text that is only white space trims to empty
// and gets no apostrophe.
std::string csv_cell(std::string_view text) {
  const std::string_view rest = trim_white_space(text);
  const bool formula = !rest.empty() && (rest[0] == '=' || rest[0] == '+' || rest[0] == '-' || rest[0] == '@');
  return enclosed(formula ? "'" + std::string(text) : std::string(text));
}

// Unsigned values above INT64_MAX, such as 18446744073709551615, give nullopt, and so does any
// value that is not an integer (float, string, null). Callers turn nullopt into an empty cell or a
// zero.
std::optional<std::int64_t> as_int64(const Json& value) {
  if (value.is_number_unsigned()) {
    const auto unsigned_value = value.get<std::uint64_t>();
    if (unsigned_value > static_cast<std::uint64_t>(INT64_MAX)) return std::nullopt;
    return static_cast<std::int64_t>(unsigned_value);
  }
  if (value.is_number_integer()) return value.get<std::int64_t>();
  return std::nullopt;
}

// The magnitude is taken as -(value + 1) + 1 so that the most negative value can be negated
// without overflow. Example: -12345 with 2 decimals gives scale 100, whole part 123 and fraction
// 45, so "-123.45"; 5 with 3 decimals pads the fraction to "0.005".
std::string fixed_point(__int128 value, int decimals) {
  std::string sign = value < 0 ? "-" : "";
  unsigned __int128 magnitude = value < 0 ? static_cast<unsigned __int128>(-(value + 1)) + 1
                                          : static_cast<unsigned __int128>(value);
  unsigned __int128 scale = 1;
  for (int i = 0; i < decimals; ++i) scale *= 10;
  auto digits = [](unsigned __int128 number) {
    std::string text;
    // The do-while form yields "0" for zero, so the whole part is never empty.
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

// Returns null when the row is not an object or has no such key, so callers never throw on odd
// rows.
const Json* field(const Json& row, std::string_view key) {
  if (!row.is_object()) return nullptr;
  auto found = row.find(key);
  return found == row.end() ? nullptr : &*found;
}

std::int64_t int64_or_zero(const Json& row, std::string_view key) {
  const Json* value = field(row, key);
  return value == nullptr ? 0 : as_int64(*value).value_or(0);
}

// Absent and null values both give empty text. Strings are used raw. Anything else, such as an
// array or a boolean, is serialized by dump_json.
std::string text_of(const Json* value) {
  if (value == nullptr || value->is_null()) return {};
  if (value->is_string()) return value->get<std::string>();
  return dump_json(*value);
}

// The "value" column is quantity in thousandths times price in centimes, i.e. thousandths of
// centimes. Adding 500 and dividing by 1000 rounds half up for non-negative values: 1500 × 1999 =
// 2998500, then 2999000 / 1000 = 2999, shown as "29.99". Division truncates toward zero, so -2 ×
// 700 = -1400 becomes -900 / 1000 = 0, giving "0.00".
std::string cell(const Json& row, const ReportColumn& column) {
  if (column.key == "value") {
    const __int128 product =
        static_cast<__int128>(int64_or_zero(row, "quantity")) * int64_or_zero(row, "purchase_price");
    return enclosed(fixed_point((product + 500) / 1000, 2));
  }
  const Json* value = field(row, column.key);
  // For numeric formats, the enum's integer value is the number of decimals.
  if (column.format != ColumnFormat::text) {
    const auto number = value == nullptr ? std::nullopt : as_int64(*value);
    return enclosed(number ? fixed_point(*number, static_cast<int>(column.format)) : "");
  }
  // The "active" column skips the formula guard.
  if (column.key == "active") return enclosed(text_of(value));
  return csv_cell(text_of(value));
}

// Only string values count; a missing or non-string value gives empty text.
std::string stock_text_of(const Json& row, const char* key) {
  auto found = row.find(key);
  return found != row.end() && found->is_string() ? found->get<std::string>() : std::string();
}

std::int64_t stock_integer_of(const Json& row, const char* key) {
  auto found = row.find(key);
  return found != row.end() && found->is_number_integer() ? found->get<std::int64_t>() : 0;
}

// Converts thousandths to three decimals: 12500 gives "12.500" and -2 gives "-0.002". Negating in
// unsigned arithmetic keeps INT64_MIN representable.
std::string quantity_text(std::int64_t thousandths) {
  const bool negative = thousandths < 0;
  const auto magnitude = negative ? -static_cast<std::uint64_t>(thousandths) : static_cast<std::uint64_t>(thousandths);
  std::string fraction = std::to_string(magnitude % 1000);
  fraction.insert(0, 3 - fraction.size(), '0');
  return (negative ? "-" : "") + std::to_string(magnitude / 1000) + "." + fraction;
}

// Unlike csv_cell, this guard checks the untrimmed first character and also covers tab and
// carriage return.
std::string stock_cell(const std::string& cell) {
  const bool formula = !cell.empty() && std::string_view("=+-@\t\r").find(cell.front()) != std::string_view::npos;
  return "\"" + std::string(formula ? "'" : "") + double_quotes(cell) + "\"";
}

}  // namespace

// The CASE branches are tested in order, so zero stock is "out" whatever the thresholds. With
// minimum 5000 and reorder 8000, a quantity of 4999 is "minimum", 5000 is "reorder" and 8001 is
// "ok". The cross join with a left-joined balance gives every pair one row, with quantity 0 when
// no balance exists.
const std::string kStockRowsSql =
    "SELECT p.id AS product_id,p.sku,p.barcode,p.name,p.category_id,p.unit_id,u.name AS unit,"
    "p.purchase_price,p.minimum_stock,p.reorder_threshold,p.active,w.id AS warehouse_id,w.name AS warehouse,"
    "COALESCE(b.quantity,0) AS quantity,"
    "CASE WHEN COALESCE(b.quantity,0)=0 THEN 'out' "
    "WHEN COALESCE(b.quantity,0)<p.minimum_stock THEN 'minimum' "
    "WHEN COALESCE(b.quantity,0)<=p.reorder_threshold THEN 'reorder' ELSE 'ok' END AS alert "
    "FROM products p JOIN units u ON u.id=p.unit_id CROSS JOIN warehouses w "
    "LEFT JOIN balances b ON b.product_id=p.id AND b.warehouse_id=w.id "
    "WHERE p.active=1 AND w.active=1 "
    "ORDER BY p.name COLLATE BINARY,w.name COLLATE BINARY,p.id,w.id";

// A failed prepare is recorded as a test failure and yields an empty array. The loop ends when a
// step errors or has no row. A row that fails to map is reported and skipped without ending the
// loop.
Json query_rows(database::Connection& connection, const std::string& sql) {
  auto statement = connection.prepare(sql);
  EXPECT_TRUE(statement) << sql;
  Json rows = Json::array();
  if (!statement) return rows;
  std::vector<std::string> names;
  for (int i = 0; i < statement->column_count(); ++i) names.push_back(statement->column_name(i));
  while (true) {
    auto has_row = statement->step();
    EXPECT_TRUE(has_row);
    if (!has_row || !*has_row) return rows;
    auto row = database::row_to_json_object(names, *statement);
    EXPECT_TRUE(row);
    if (row) rows.push_back(std::move(*row));
  }
}

// The cost column is the raw integer purchase_price, not fixed-point; the quantity column is
// formatted from thousandths.
std::string stock_csv(const Json& rows) {
  std::string csv = "SKU;Produit;Dépôt;Quantité;Coût unitaire (centimes MAD)\r\n";
  for (const auto& row : rows) {
    csv += stock_cell(stock_text_of(row, "sku")) + ";" + stock_cell(stock_text_of(row, "name")) + ";" +
           stock_cell(stock_text_of(row, "warehouse")) + ";" +
           stock_cell(quantity_text(stock_integer_of(row, "quantity"))) + ";" +
           stock_cell(std::to_string(stock_integer_of(row, "purchase_price"))) + "\r\n";
  }
  return csv;
}

// result.at("rows") throws when the key is missing. The line helper always joins all 11 slots, and
// slots beyond layout.size() keep their default empty strings.
std::string report_csv(const Json& result) {
  const Json* report = field(result, "report");
  const ReportLayout& layout = report_layout(report != nullptr && report->is_string() ? report->get<std::string>() : "");
  auto line = [](const std::array<std::string, 11>& cells) {
    std::string text;
    for (std::size_t i = 0; i < cells.size(); ++i) text += (i > 0 ? ";" : "") + cells[i];
    return text + "\r\n";
  };
  std::array<std::string, 11> cells;
  for (std::size_t i = 0; i < layout.size(); ++i) cells[i] = csv_cell(layout[i].header);
  std::string csv = line(cells);
  for (const auto& row : result.at("rows")) {
    for (std::size_t i = 0; i < layout.size(); ++i) cells[i] = cell(row, layout[i]);
    csv += line(cells);
  }
  return csv;
}

}  // namespace depot::testing::reference
