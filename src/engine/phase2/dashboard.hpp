#pragma once
// The figures of the home page in one read-only call: stock value, product
// counts, the current month's entries and exits, the newest movements, a
// per-warehouse summary, the month's most issued products and the first
// low-stock rows.
#include <cstdint>

#include "database/sqlite.hpp"
#include "lib/result.hpp"

namespace depot {

// `now` is the present moment in seconds since the epoch; the month is the
// one of Casablanca at that moment.
EngineResult dashboard_summary(database::Connection& connection, std::int64_t now);

}  // namespace depot
