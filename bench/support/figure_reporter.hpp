#pragma once
// What the benchmark programs print: each benchmark's name, then one line per
// figure, "engine E  plain P  ratio R (lowest–highest)  limit L", gathered
// from its counters <figure>_engine, _plain, _ratio, _ratio_min, _ratio_max
// and _limit (see side_by_side.hpp), then any other counter by name. Times
// are in seconds, memory in MiB, rates per second.
#include <benchmark/benchmark.h>

#include <vector>

namespace depot::bench {

class FigureReporter : public benchmark::BenchmarkReporter {
 public:
  bool ReportContext(const Context& context) override;
  void ReportRuns(const std::vector<Run>& runs) override;
};

}  // namespace depot::bench
