#pragma once
// The common road of the filtered reports: check the list filters, bind the
// report's filter texts as ?1, ?2, ..., count the matches, then read a page
// from the arguments, or every row when the report is built for export
// (after the count has been checked).
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "database/sqlite.hpp"
#include "engine/row_sink.hpp"
#include "lib/result.hpp"

namespace depot {

struct FilteredQuery {
  std::span<const std::string_view> filter_keys;  // bound as ?1..?n in this order
  std::string columns;                             // "SELECT ..."
  std::string from_where;                          // " FROM ... WHERE ...", using ?1..?n
  std::string order_by;                            // " ORDER BY ..."
};

// The rows a report reads: a page from the arguments, or every row (at most
// kMaxExportRows + 1) for an export.
struct PageWindow {
  std::int64_t limit = 0;
  std::int64_t offset = 0;
};

// The window for `total` matching rows; EXPORT_LIMIT for an export of more
// than 100000 rows.
Result<PageWindow> page_window(const Json& args, bool for_export, std::int64_t total);

// The rows of an export read in the same pass that counts them: every row is
// counted, and handed on to `next` while there are at most kMaxExportRows of
// them and `next` has not failed. The row past the limit stops the query with
// EXPORT_LIMIT, so the query that feeds it needs no LIMIT of its own.
class CountedExportRows : public RowSink {
 public:
  explicit CountedExportRows(RowSink& next) : next_(next) {}
  Result<void> columns(const database::Statement& statement) override;
  Result<void> row(const database::Statement& statement) override;
  // The count; EXPORT_LIMIT past the limit, whatever a row did before, as
  // when the rows are counted first; else the first failure of `next`.
  Result<std::int64_t> total() const;

 private:
  RowSink& next_;
  std::int64_t rows_ = 0;
  std::optional<Error> failure_;
};

struct FilteredPage {
  Json rows = Json::array();
  std::int64_t total = 0;
  std::vector<database::SqlValue> filters;  // the bound filter texts, for further sums
};

// INVALID_DATE / INVALID_INPUT for bad filters; EXPORT_LIMIT for an export of
// more than 100000 rows; or the mapped database failure. An export may hand
// its rows to `export_rows` as they are read; `rows` then stays empty.
Result<FilteredPage> read_filtered_page(database::Connection& connection, const Json& args, bool for_export,
                                        const FilteredQuery& query, RowSink* export_rows = nullptr);

}  // namespace depot
