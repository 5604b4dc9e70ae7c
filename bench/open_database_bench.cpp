// Start-up as the program makes it (the data folder's database opened with
// its start-up check) beside one bare PRAGMA integrity_check of the same file
// with SQLite's default settings: the integrity check reads every page, so it
// is the floor of the start-up cost. Each runs in a fresh process of its own
// (this program started again), engine and plain in turn, on a copy of the
// generated database at 100,000 and at 1,000,000 movements.
//
// Figures: time_* (seconds; goal: ratio at most 1.3), and memory_* (MiB): the
// whole process's resident memory once started, beside the bare program's
// once its check is done (goal: the engine at most 80 MiB whatever the size).
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <sstream>
#include <stdexcept>

#include "lib/startup.hpp"
#include "support/child_process.hpp"
#include "support/database_generator.hpp"
#include "support/side_by_side.hpp"

namespace {

using namespace depot;
namespace fs = std::filesystem;

constexpr double kMiB = 1024.0 * 1024.0;
constexpr double kRestingLimitMiB = 80;

// --start-up DATA_DIR | --integrity-check FILE: prints "seconds resident_bytes".
int child_main(const std::string& mode, const fs::path& target) {
  bool ok = false;
  std::unique_ptr<AppState> state;
  const double seconds = bench::seconds_of([&] {
    if (mode == "--start-up") {
      auto opened = open_app_state(target);
      ok = opened.has_value();
      if (ok) state = std::move(*opened);
    } else {
      ok = bench::integrity_check_passes(target);
    }
  });
  if (!ok) return 1;
  std::printf("%.6f %.0f\n", seconds, bench::resident_bytes());
  return 0;
}

// A copy of the generated file as the data folder's database.
struct DataFolder {
  fs::path root;
  explicit DataFolder(std::int64_t movements) {
    const auto& source = bench::shared_generated_database(
        bench::DatabaseShape{.products = 100000, .warehouses = 10, .movements = movements});
    std::string pattern = (fs::temp_directory_path() / "depot-open-bench-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp");
    root = pattern;
    bench::copy_database(source, database());
  }
  ~DataFolder() {
    std::error_code ignored;
    fs::remove_all(root, ignored);
  }
  fs::path database() const { return root / kDatabaseFileName; }
};

void BM_StartupBesideIntegrityCheck(benchmark::State& state) {
  DataFolder folder(state.range(0));
  bench::Figure seconds, memory;
  auto run = [](const char* mode, const fs::path& target) {
    double time = 0, resident = 0;
    std::istringstream(bench::output_of_child({mode, target.string()})) >> time >> resident;
    return std::pair{time, resident};
  };
  for (auto _ : state) {
    const auto [plain_seconds, plain_resident] = run("--integrity-check", folder.database());
    const auto [engine_seconds, engine_resident] = run("--start-up", folder.root);
    seconds.add(engine_seconds, plain_seconds);
    memory.add(engine_resident, plain_resident);
    state.SetIterationTime(engine_seconds);
  }
  seconds.report(state, "time");
  state.counters["time_limit"] = 1.3;
  memory.report(state, "memory", kMiB);
  state.counters["memory_limit"] = kRestingLimitMiB;
}

BENCHMARK(BM_StartupBesideIntegrityCheck)->Apply(bench::at_both_database_sizes);

}  // namespace

int main(int argc, char** argv) {
  return bench::benchmark_main(argc, argv,
                               {{"--start-up", 1, [](char** arguments) { return child_main("--start-up", arguments[0]); }},
                                {"--integrity-check", 1, [](char** arguments) {
                                   return child_main("--integrity-check", arguments[0]);
                                 }}});
}
