#pragma once
// The CSV text of a report for a spreadsheet in a French locale: ";" between
// cells, CR LF after every line, every cell in double quotes, and text cells
// that a spreadsheet would read as a formula defused with a leading "'".
#include <array>
#include <string>
#include <string_view>

#include "engine/phase2/report_csv_layouts.hpp"
#include "engine/row_sink.hpp"
#include "lib/large_text.hpp"
#include "lib/result.hpp"

namespace depot {

// The header line and one line per row of a ReportResult (or any object with
// `report` and `rows`); the layout follows `report`, not the rows.
// INVALID_INPUT when `rows` is missing or not an array.
Result<std::string> export_report_csv(const Json& result);

// The same text written straight from the rows of a report's query, each row
// as query_json would have given it to export_report_csv: the header line
// first, then one line per row handed over. It goes straight into the reply
// {"csv": <the text>, "rows": <rows>} as a JSON string, and is kept as it is
// beside it when a file is to hold it. A REAL value in a row fails with
// STORAGE_ERROR, as the row mapping does.
class ReportCsvText : public RowSink {
 public:
  enum class Kept { reply_only, csv_too };

  ReportCsvText(std::string_view report, Kept kept);
  Result<void> columns(const database::Statement& statement) override;
  Result<void> row(const database::Statement& statement) override;
  // The CSV text, when kept.
  const std::string& csv() const { return csv_; }
  // The reply, with its JSON text of `rows`.
  JsonText reply(const Json& rows) &&;

 private:
  // Appends the line's bytes, written from `start` of `line`, to the reply.
  void add_to_reply(const std::string& line, std::size_t start);

  const ReportLayout& layout_;
  Kept kept_;
  std::array<int, 11> kinds_{};      // how each column's cell is written
  std::array<int, 11> column_of_{};  // statement column of each layout key, -1 when absent
  int quantity_ = -1;                // the two columns of the computed value
  int purchase_price_ = -1;
  RowValues values_;
  RowsTextRoom csv_room_, reply_room_;
  std::string scratch_[3];
  std::string line_;   // the current line, when the CSV is not kept
  std::string csv_;    // the CSV, when kept
  std::string reply_;
};

// A guarded, quoted text cell: a text whose first character after leading
// white space is = + - or @ gets a leading "'" (before the white space), and
// so does one that has apostrophes before such a start (needs_formula_guard).
std::string csv_cell(std::string_view text);

// The text with every double quote doubled.
std::string double_quotes(std::string_view text);

// Appends the text with every double quote doubled.
void append_double_quoted(std::string& out, std::string_view text);

}  // namespace depot
