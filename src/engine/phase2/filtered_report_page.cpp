/*
 * Runs the shared steps behind the filtered reports: validate the filters, bind their texts, count
 * the matches, choose a window, then read that window. The count comes first because it decides
 * the window. An export over the limit is refused before any row is read. When an export hands its
 * rows to a sink, CountedExportRows counts them in the same pass that reads them, so no separate
 * count query is needed.
 */
#include "engine/phase2/filtered_report_page.hpp"

#include "database/single_row.hpp"
#include "engine/helpers.hpp"
#include "engine/phase2/list_filters.hpp"
#include "engine/phase2/stock_report.hpp"
#include "engine/storage_error.hpp"

namespace depot {

Result<PageWindow> page_window(const Json& args, bool for_export, std::int64_t total) {
  if (!for_export) return PageWindow{page_limit(args), page_offset(args)};
  // The count was checked first, so an export that gets past this line never has more rows than
  // the limit.
  if (total > kMaxExportRows) return fail("EXPORT_LIMIT");
  // One row more than the limit, so a LIMIT that was checked against this count never cuts rows
  // off.
  return PageWindow{kMaxExportRows + 1, 0};
}

Result<void> CountedExportRows::columns(const database::Statement& statement) { return next_.columns(statement); }

Result<void> CountedExportRows::row(const database::Statement& statement) {
  // The failure is returned only here, so it stops the query, and EXPORT_LIMIT wins over any
  // earlier failure of next_.
  if (++rows_ > kMaxExportRows) return fail("EXPORT_LIMIT");  // no need to read further
  if (failure_) return {};
  // The failure is stored rather than returned, so the query goes on counting and a later row past
  // the limit still gives EXPORT_LIMIT.
  if (auto handed = next_.row(statement); !handed) failure_ = std::move(handed.error());
  return {};
}

Result<std::int64_t> CountedExportRows::total() const {
  if (rows_ > kMaxExportRows) return fail("EXPORT_LIMIT");
  if (failure_) return fail(*failure_);
  return rows_;
}

Result<FilteredPage> read_filtered_page(database::Connection& connection, const Json& args, bool for_export,
                                        const FilteredQuery& query, RowSink* export_rows) {
  DEPOT_TRY_VOID(validate_list_filters(args));
  FilteredPage page;
  for (auto& text : DEPOT_TRY(filter_values(args, query.filter_keys))) page.filters.emplace_back(std::move(text));
  page.total =
      DEPOT_TRY(mapped(database::query_count(connection, "SELECT count(*)" + query.from_where, page.filters)));

  const PageWindow window = DEPOT_TRY(page_window(args, for_export, page.total));
  std::vector<database::SqlValue> page_params = page.filters;
  // The page parameters follow the filter parameters: with 5 filter keys, next is 6 and the query
  // ends with "LIMIT ?6 OFFSET ?7".
  const auto next = static_cast<int>(page_params.size()) + 1;
  page_params.emplace_back(window.limit);
  page_params.emplace_back(window.offset);
  page.rows = DEPOT_TRY(query_json_or_export(connection,
                                             query.columns + query.from_where + query.order_by + " LIMIT ?" +
                                                 std::to_string(next) + " OFFSET ?" + std::to_string(next + 1),
                                             page_params, export_rows));
  return page;
}

}  // namespace depot
