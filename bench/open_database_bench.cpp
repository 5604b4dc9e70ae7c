// Start-up as the program makes it (the data folder's database opened with
// its start-up check) beside one bare PRAGMA integrity_check of the same
// file: the integrity check reads every page, so it is the floor of the
// start-up cost. The check is taken twice: with SQLite's default settings,
// and reading the file through the same memory mapping and page cache as the
// engine's start-up check (2 GiB, 256 MiB), which is the figure the goal
// holds against. Each runs in a fresh process of its own (this program
// started again), the three in turn, on a copy of the generated database at
// 100,000 and at 1,000,000 movements. The memory of the started program is
// measured by output_memory_bench.
//
// Figures (seconds): time_* against the check through the same mapping (goal:
// ratio at most 1.3), time_vs_defaults_* against the check with SQLite's
// defaults.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "lib/startup.hpp"
#include "support/child_process.hpp"
#include "support/data_folder.hpp"
#include "support/side_by_side.hpp"

namespace {

using namespace depot;
namespace fs = std::filesystem;

// --start-up DATA_DIR | --integrity-check FILE | --integrity-check-mapped
// FILE: prints the seconds the work took in this fresh process.
int child_main(const std::string& mode, const fs::path& target) {
  bool ok = false;
  std::unique_ptr<AppState> state;
  const double seconds = bench::seconds_of([&] {
    if (mode == "--start-up") {
      auto opened = open_app_state(target);
      ok = opened.has_value();
      if (ok) state = std::move(*opened);
    } else {
      ok = bench::integrity_check_passes(
          target, mode == "--integrity-check" ? bench::CheckReading::defaults : bench::CheckReading::engine_mapping);
    }
  });
  if (!ok) return 1;
  std::printf("%.6f\n", seconds);
  return 0;
}

double seconds_in_child(const char* mode, const fs::path& target) {
  return std::stod(bench::output_of_child({mode, target.string()}));
}

void BM_StartupBesideIntegrityCheck(benchmark::State& state) {
  bench::GeneratedDataFolder folder(state.range(0));
  bench::Figure against_mapped, against_defaults;
  for (auto _ : state) {
    const double defaults = seconds_in_child("--integrity-check", folder.database());
    const double mapped = seconds_in_child("--integrity-check-mapped", folder.database());
    const double engine = seconds_in_child("--start-up", folder.data_dir());
    against_mapped.add(engine, mapped);
    against_defaults.add(engine, defaults);
    state.SetIterationTime(engine);
  }
  against_mapped.report(state, "time");
  state.counters["time_limit"] = 1.3;
  against_defaults.report(state, "time_vs_defaults");
}

BENCHMARK(BM_StartupBesideIntegrityCheck)->Apply(bench::at_both_database_sizes)->Iterations(5);

}  // namespace

int main(int argc, char** argv) {
  auto mode = [](const char* flag) {
    return bench::ChildMode{flag, 1, [flag](char** arguments) { return child_main(flag, arguments[0]); }};
  };
  return bench::benchmark_main(argc, argv,
                               {mode("--start-up"), mode("--integrity-check"), mode("--integrity-check-mapped")});
}
