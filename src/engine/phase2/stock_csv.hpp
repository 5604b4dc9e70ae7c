#pragma once
// The stock CSV: one line per active product and active warehouse, for a
// spreadsheet in a French locale (";" separated, CR LF, every cell quoted).
#include <functional>
#include <string>
#include <vector>

#include "database/sqlite.hpp"
#include "lib/result.hpp"

namespace depot {

// The CSV text, or the mapped database failure (a REAL value in a row
// included).
Result<std::string> build_stock_csv(database::Connection& connection);

// The reply {"csv": <that text>} as JSON text, the CSV written straight into
// it as a JSON string as the pairs are read.
Result<JsonText> build_stock_csv_reply(database::Connection& connection);

// Receives the CSV's bytes in pieces of about 256 KiB, in order, as the pairs
// are read; it may take the text's bytes (the text is cleared afterwards).
// A failure of the writer ends the CSV with it.
using StockCsvWriter = std::function<Result<void>(std::string_view bytes)>;

// The same CSV handed to `write` as it is made, never held whole.
Result<void> write_stock_csv(database::Connection& connection, const StockCsvWriter& write);

// Each cell guarded against formula injection on its very first character
// (= + - @ tab CR get a leading apostrophe), quotes doubled, then quoted.
std::vector<std::string> quote_csv_cells(const std::vector<std::string>& cells);

}  // namespace depot
