#include "engine/phase2/stock_csv.hpp"

#include <cstdint>

#include "engine/phase2/report_csv.hpp"
#include "engine/stock_listing_query.hpp"

namespace depot {

namespace {

constexpr std::string_view kHeader = "SKU;Produit;Dépôt;Quantité;Coût unitaire (centimes MAD)\r\n";

bool starts_like_formula(const std::string& cell) {
  if (cell.empty()) return false;
  switch (cell.front()) {
    case '=': case '+': case '-': case '@': case '\t': case '\r': return true;
    default: return false;
  }
}

std::string text_of(const Json& row, const char* key) {
  auto found = row.find(key);
  return found != row.end() && found->is_string() ? found->get<std::string>() : std::string();
}

std::int64_t integer_of(const Json& row, const char* key) {
  auto found = row.find(key);
  return found != row.end() && found->is_number_integer() ? found->get<std::int64_t>() : 0;
}

// Thousandths written with three decimals: 12500 gives 12.500.
std::string quantity_text(std::int64_t thousandths) {
  const bool negative = thousandths < 0;
  const auto magnitude = negative ? -static_cast<std::uint64_t>(thousandths) : static_cast<std::uint64_t>(thousandths);
  std::string fraction = std::to_string(magnitude % 1000);
  fraction.insert(0, 3 - fraction.size(), '0');
  return (negative ? "-" : "") + std::to_string(magnitude / 1000) + "." + fraction;
}

}  // namespace

std::vector<std::string> quote_csv_cells(const std::vector<std::string>& cells) {
  std::vector<std::string> quoted;
  quoted.reserve(cells.size());
  for (const auto& cell : cells) {
    quoted.push_back("\"" + std::string(starts_like_formula(cell) ? "'" : "") + double_quotes(cell) + "\"");
  }
  return quoted;
}

EngineResult build_stock_csv(database::Connection& connection) {
  const Json rows = DEPOT_TRY(query_stock_rows(connection));
  std::string csv(kHeader);
  for (const auto& row : rows) {
    const auto cells = quote_csv_cells({text_of(row, "sku"), text_of(row, "name"), text_of(row, "warehouse"),
                                        quantity_text(integer_of(row, "quantity")),
                                        std::to_string(integer_of(row, "purchase_price"))});
    for (std::size_t i = 0; i < cells.size(); ++i) {
      if (i > 0) csv += ';';
      csv += cells[i];
    }
    csv += "\r\n";
  }
  return Json{{"csv", std::move(csv)}};
}

}  // namespace depot
