#pragma once
// The columns of the CSV report exports: eleven per layout, with their French
// titles, chosen by the report's name.
#include <array>
#include <string_view>

namespace depot {

// Decimals of a column: 0 text, 2 money (centimes), 3 quantity (thousandths).
enum class ColumnFormat { text = 0, money = 2, quantity = 3 };

struct ReportColumn {
  std::string_view key;
  std::string_view header;
  ColumnFormat format;
};

using ReportLayout = std::array<ReportColumn, 11>;

// The layout of a report name: movements, entries and exits; inventory;
// catalog; every other name (and none) the stock layout. Exact names only.
const ReportLayout& report_layout(std::string_view report);

}  // namespace depot
