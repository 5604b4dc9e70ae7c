#pragma once
// The replies that carry a CSV text, written as JSON text in one buffer of
// their exact size: the CSV is escaped once, never held a second time as a
// JSON value.
#include <string_view>

#include "lib/result.hpp"

namespace depot {

// {"csv": csv}
JsonText csv_reply(std::string_view csv);

// {"csv": csv, "rows": rows}
JsonText csv_reply(std::string_view csv, const Json& rows);

}  // namespace depot
