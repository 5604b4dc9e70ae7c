#pragma once
// The reader of imported CSV files: the text the page sends whole, split into
// records of fields. It accepts what spreadsheets write in a French or English
// locale (";" or "," separated, byte-order marks, CR LF, LF or lone CR line
// ends) and refuses malformed quoting and oversized input with a code, never
// with a partial result.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "lib/result.hpp"

namespace depot {

inline constexpr std::size_t kMaxCsvBytes = 8'388'608;
// A field's bytes once the export's formula guard is taken off it (the one
// apostrophe that without_formula_guard removes); the field as read may hold
// one byte more.
inline constexpr std::size_t kMaxCsvFieldBytes = 2000;
// The header and 10,000 data records.
inline constexpr std::size_t kMaxCsvRecords = 10'001;

using CsvRecord = std::vector<std::string>;
using CsvRecords = std::vector<CsvRecord>;

// The kept records in file order, fields exactly as read (untrimmed, quotes
// removed, doubled quotes reduced to one). Records whose fields are all empty
// are dropped and not counted. IMPORT_LIMIT for a text above kMaxCsvBytes or
// more than kMaxCsvRecords kept records; INVALID_CSV for malformed quoting or a
// field above kMaxCsvFieldBytes.
Result<CsvRecords> read_csv(std::string_view text);

// The row number the importers report for the data record at `index` of the
// records (index 1 is the first record after the header): row 2.
inline std::size_t csv_row_number(std::size_t index) { return index + 1; }

}  // namespace depot
