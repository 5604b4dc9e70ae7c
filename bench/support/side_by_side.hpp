#pragma once
// The engine's way of doing some work and a plain reference doing the same,
// taken in turn, round after round, so that both meet the same machine and
// the same warm file cache. Every figure is printed as engine / plain /
// ratio: the medians of the rounds and the ratio of the medians, with the
// lowest and highest ratio of a single round (the machine is shared, so the
// spread says how far one figure can be trusted).
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

namespace depot::bench {

template <class Work>
double seconds_of(Work&& work) {
  const auto start = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// One figure measured both ways, one value per round.
struct Figure {
  std::vector<double> engine;
  std::vector<double> plain;

  void add(double engine_value, double plain_value) {
    engine.push_back(engine_value);
    plain.push_back(plain_value);
  }
  // As counters named "<name>_engine" and "<name>_plain" (divided by
  // `unit`), "<name>_ratio", "<name>_ratio_min" and "<name>_ratio_max".
  void report(benchmark::State& state, const std::string& name, double unit = 1) const;
};

double median(std::vector<double> values);

// `reference` and `engine` return false (after SkipWithError) to stop. Each
// iteration is one round, the plain reference first; the benchmark's own
// time is the engine's. Counters "time_..." in seconds (see Figure), and
// time_limit, the highest ratio the goal allows, when one is given.
template <class Engine, class Reference>
void run_side_by_side(benchmark::State& state, Engine&& engine, Reference&& reference, double ratio_limit = 0) {
  Figure seconds;
  for (auto _ : state) {
    bool ok = true;
    const double plain_seconds = seconds_of([&] { ok = reference(); });
    if (!ok) return;
    const double engine_seconds = seconds_of([&] { ok = engine(); });
    if (!ok) return;
    seconds.add(engine_seconds, plain_seconds);
    state.SetIterationTime(engine_seconds);
  }
  seconds.report(state, "time");
  if (ratio_limit > 0) state.counters["time_limit"] = ratio_limit;
}

// The two sizes of the generated database the side-by-side figures are taken
// on, as the benchmark's argument "movements", three rounds each, in
// seconds: use with ->Apply(at_both_database_sizes).
inline void at_both_database_sizes(benchmark::internal::Benchmark* benchmark) {
  benchmark->ArgName("movements")
      ->Arg(100000)
      ->Arg(1000000)
      ->UseManualTime()
      ->Unit(benchmark::kSecond)
      ->Iterations(3);
}

// How a bare integrity check reads the file: with SQLite's default settings,
// or through the memory mapping and page cache that the engine's start-up
// check uses (a 2 GiB mapping, a 256 MiB cache).
enum class CheckReading { defaults, engine_mapping };

// One PRAGMA integrity_check of the file on a fresh connection, answering
// "ok".
bool integrity_check_passes(const std::filesystem::path& path, CheckReading reading = CheckReading::defaults);

}  // namespace depot::bench
