#pragma once
// The CSV text of a report for a spreadsheet in a French locale: ";" between
// cells, CR LF after every line, every cell in double quotes, and text cells
// that a spreadsheet would read as a formula defused with a leading "'".
#include <string>
#include <string_view>

#include "lib/result.hpp"

namespace depot {

// The header line and one line per row of a ReportResult (or any object with
// `report` and `rows`); the layout follows `report`, not the rows.
// INVALID_INPUT when `rows` is missing or not an array.
Result<std::string> export_report_csv(const Json& result);

// A guarded, quoted text cell: a text whose first character after leading
// white space is = + - or @ gets a leading "'" (before the white space).
std::string csv_cell(std::string_view text);

// The text with every double quote doubled.
std::string double_quotes(std::string_view text);

}  // namespace depot
