// Creating and validating an inventory of 100k lines on a database of 100k
// products and 1M movements, through the dispatcher.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>

#include "engine/dispatcher.hpp"
#include "lib/startup.hpp"
#include "support/database_generator.hpp"
#include "support/child_process.hpp"

namespace {

using depot::Json;

constexpr std::int64_t kProducts = 100'000;
constexpr std::int64_t kMovements = 1'000'000;
// count_all sends at most this many lines per inventory.count call, so 100,000 lines go out as ten
// requests.
constexpr std::size_t kCountBatch = 10'000;  // the most lines one count request takes

// A private copy of the generated database, opened as start-up does, with a
// session of the generated operator. Removed with the object.
struct InventoryDatabase {
  std::filesystem::path data_dir;
  std::unique_ptr<depot::AppState> state;
  std::string token = "bench-token";
  std::string warehouse_id = depot::bench::generated_warehouse_id(1);

  InventoryDatabase() {
    const auto& source = depot::bench::shared_generated_database(
        depot::bench::DatabaseShape{.products = kProducts, .warehouses = 2, .movements = kMovements});
    std::string pattern = (std::filesystem::temp_directory_path() / "depot-inventory-bench-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp");
    data_dir = pattern;
    depot::bench::copy_database(source, data_dir / "stock.db");
    auto opened = depot::open_app_state(data_dir);
    if (!opened) throw std::runtime_error(opened.error());
    state = std::move(*opened);
    const auto now = state->now();
    // The session is put straight into the state under the fixed token, so every call below is
    // accepted without going through auth.login.
    state->sessions[token] = depot::Session{depot::bench::kGeneratedOperatorId, now, now};
  }
  ~InventoryDatabase() {
    // The state is released first so the database is closed before its folder is removed.
    state.reset();
    std::error_code ignored;
    std::filesystem::remove_all(data_dir, ignored);
  }

  Json call(std::string_view operation, const Json& args) {
    auto reply = depot::dispatch_operation(*state, token, operation, args);
    // A failed operation throws, which ends the benchmark rather than skipping it.
    if (!reply) throw std::runtime_error(std::string(operation) + ": " + reply.error());
    return *reply;
  }
  std::string create() {
    return call("inventory.create", Json{{"warehouse_id", warehouse_id}, {"date", "2026-01-31"}})["id"];
  }
  // Counts every line, every other one 1 unit above its expected quantity.
  void count_all(const std::string& id) {
    const Json lines = call("inventory.lines", Json{{"id", id}});
    Json batch = Json::array();
    for (std::size_t i = 0; i < lines.size(); ++i) {
      const std::int64_t expected = lines[i]["expected"].get<std::int64_t>();
      batch.push_back({{"product_id", lines[i]["product_id"]}, {"counted", expected + (i % 2 == 0 ? 1000 : 0)}});
      // The second test flushes a short last batch: 25,000 lines would go out as 10,000, 10,000
      // and 5,000.
      if (batch.size() == kCountBatch || i + 1 == lines.size()) {
        call("inventory.count", Json{{"id", id}, {"lines", batch}});
        batch = Json::array();
      }
    }
  }
};

void BM_InventoryCreate(benchmark::State& bench) {
  InventoryDatabase database;
  // Each iteration creates another inventory on the same database, so the five inventories pile up
  // in it.
  for (auto _ : bench) benchmark::DoNotOptimize(database.create());
  bench.counters["lines"] = static_cast<double>(kProducts);
}

void BM_InventoryValidate(benchmark::State& bench) {
  InventoryDatabase database;
  for (auto _ : bench) {
    // Creating and counting are paused out of the timing, so only inventory.validate is measured,
    // each round on a fresh, fully counted inventory.
    bench.PauseTiming();
    const std::string id = database.create();
    database.count_all(id);
    bench.ResumeTiming();
    benchmark::DoNotOptimize(database.call("inventory.validate", Json{{"id", id}}));
  }
  bench.counters["lines"] = static_cast<double>(kProducts);
}

BENCHMARK(BM_InventoryCreate)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
BENCHMARK(BM_InventoryValidate)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace

int main(int argc, char** argv) { return depot::bench::benchmark_main(argc, argv, {}); }
