#pragma once
// The engine's way of doing some work and a plain reference doing the same,
// timed in turn in every iteration, so that both meet the same machine and
// the same warm file cache. The benchmark's time is the engine's; the
// counters give both means in seconds and their ratio.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>

namespace depot::bench {

template <class Work>
double seconds_of(Work&& work) {
  const auto start = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// `reference` and `engine` return false (after SkipWithError) to stop.
template <class Engine, class Reference>
void run_side_by_side(benchmark::State& state, Engine&& engine, Reference&& reference) {
  double engine_total = 0, reference_total = 0;
  for (auto _ : state) {
    bool ok = true;
    reference_total += seconds_of([&] { ok = reference(); });
    if (!ok) return;
    const double engine_seconds = seconds_of([&] { ok = engine(); });
    if (!ok) return;
    engine_total += engine_seconds;
    state.SetIterationTime(engine_seconds);
  }
  const double runs = static_cast<double>(state.iterations());
  state.counters["engine_s"] = engine_total / runs;
  state.counters["reference_s"] = reference_total / runs;
  state.counters["ratio"] = engine_total / reference_total;
}

// The two sizes of the generated database the side-by-side figures are taken
// on, as the benchmark's argument "movements", two iterations each, in
// seconds: use with ->Apply(at_both_database_sizes).
inline void at_both_database_sizes(benchmark::internal::Benchmark* benchmark) {
  benchmark->ArgName("movements")
      ->Arg(100000)
      ->Arg(1000000)
      ->UseManualTime()
      ->Unit(benchmark::kSecond)
      ->Iterations(2);
}

// One PRAGMA integrity_check of the file on a fresh connection with SQLite's
// default settings, answering "ok".
bool integrity_check_passes(const std::filesystem::path& path);

}  // namespace depot::bench
