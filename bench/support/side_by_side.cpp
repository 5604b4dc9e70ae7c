/*
 * Reduces the paired engine and plain timings of the rounds to medians and per-round ratios for
 * benchmark counters, and runs one bare SQLite integrity check on a fresh connection.
 */
#include "support/side_by_side.hpp"

#include <sqlite3.h>

#include <algorithm>

#include "database/sqlite.hpp"

namespace depot::bench {

double median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::ranges::sort(values);
  const std::size_t middle = values.size() / 2;
  // With an even count the two middle values are averaged: {1, 2, 3, 4} gives middle 2 and (2 + 3)
  // / 2 = 2.5; an empty list gives 0.
  return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

void Figure::report(benchmark::State& state, const std::string& name, double unit) const {
  if (engine.empty()) return;
  const double engine_median = median(engine), plain_median = median(plain);
  // Starting far above any real ratio lets the first round replace it.
  double lowest = 1e300, highest = 0;
  for (std::size_t round = 0; round < engine.size(); ++round) {
    // add pushes to both vectors together, so the same round index is valid in each.
    const double ratio = engine[round] / plain[round];
    lowest = std::min(lowest, ratio);
    highest = std::max(highest, ratio);
  }
  state.counters[name + "_engine"] = engine_median / unit;
  state.counters[name + "_plain"] = plain_median / unit;
  state.counters[name + "_ratio"] = engine_median / plain_median;
  state.counters[name + "_ratio_min"] = lowest;
  state.counters[name + "_ratio_max"] = highest;
}

bool integrity_check_passes(const std::filesystem::path& path, CheckReading reading) {
  auto connection = database::Connection::open(path.string(), SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX);
  if (!connection) return false;
  // Only the engine_mapping reading changes the settings before the check.
  if (reading == CheckReading::engine_mapping &&
      !connection->exec("PRAGMA mmap_size=2147418112; PRAGMA cache_size=-262144;"))
    return false;
  auto check = connection->prepare("PRAGMA integrity_check");
  // A failed step or no row counts as failing; only a first row reading "ok" passes.
  return check && check->step().value_or(false) && check->column_text(0) == "ok";
}

}  // namespace depot::bench
