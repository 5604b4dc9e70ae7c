// Opening the live database with its start-up check (validate, migrate,
// validate again) against a bare integrity check of the same file: the
// integrity check reads every page, so it is the floor of the start-up cost.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include "database/open_database.hpp"
#include "support/database_generator.hpp"

namespace {

using namespace depot;

const bench::DatabaseShape kLarge{.products = 100000, .warehouses = 10, .movements = 1000000};

void BM_OpenWithStartupCheck(benchmark::State& state) {
  const auto& path = bench::shared_generated_database(kLarge);
  for (auto _ : state) {
    auto connection = database::open_main_database(path);
    if (!connection) {
      state.SkipWithError(("open failed: " + connection.error()).c_str());
      return;
    }
  }
}

void BM_BareIntegrityCheck(benchmark::State& state) {
  const auto& path = bench::shared_generated_database(kLarge);
  for (auto _ : state) {
    auto connection = database::Connection::open(path.string(), SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX);
    if (!connection) {
      state.SkipWithError("open failed");
      return;
    }
    auto check = connection->prepare("PRAGMA integrity_check");
    if (!check || !check->step() || check->column_text(0) != "ok") {
      state.SkipWithError("integrity check failed");
      return;
    }
  }
}

// The bare check first, so the file's pages are equally warm in the cache
// for both measurements.
BENCHMARK(BM_BareIntegrityCheck)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_OpenWithStartupCheck)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace

BENCHMARK_MAIN();
