// Start-up (opening the live database with its checks) beside one bare
// PRAGMA integrity_check of the same file with SQLite's default settings: the
// integrity check reads every page, so it is the floor of the start-up cost.
// Run on the generated database at 100,000 and at 1,000,000 movements.
#include <benchmark/benchmark.h>
#include "database/open_database.hpp"
#include "support/database_generator.hpp"
#include "support/side_by_side.hpp"

namespace {

using namespace depot;

void BM_StartupBesideIntegrityCheck(benchmark::State& state) {
  const auto& path = bench::shared_generated_database(
      bench::DatabaseShape{.products = 100000, .warehouses = 10, .movements = state.range(0)});
  bench::run_side_by_side(
      state,
      [&] {
        auto connection = database::open_main_database(path);
        if (!connection) state.SkipWithError(("open failed: " + connection.error()).c_str());
        return connection.has_value();
      },
      [&] {
        const bool ok = bench::integrity_check_passes(path);
        if (!ok) state.SkipWithError("integrity check failed");
        return ok;
      });
}

BENCHMARK(BM_StartupBesideIntegrityCheck)->Apply(bench::at_both_database_sizes);

}  // namespace

BENCHMARK_MAIN();
