/*
 * Prints benchmark results grouped by figure. For each counter named <figure>_engine, ReportRuns
 * looks up that figure's sibling counters, prints them on one line and records their names as
 * shown. It then lists every counter not yet printed.
 */
#include "support/figure_reporter.hpp"

#include <algorithm>
#include <cstdio>
#include <set>
#include <string>

namespace depot::bench {

namespace {

constexpr std::string_view kEngine = "_engine";

bool ends_with(const std::string& text, std::string_view end) { return text.ends_with(end); }

}  // namespace

bool FigureReporter::ReportContext(const Context& context) {
  std::printf("%d processors at %.0f MHz\n", context.cpu_info.num_cpus, context.cpu_info.cycles_per_second / 1e6);
  std::fflush(stdout);
  // Returning true lets the benchmark library go on to report the runs.
  return true;
}

void FigureReporter::ReportRuns(const std::vector<Run>& runs) {
  for (const Run& run : runs) {
    std::printf("%s  (%lld iterations, %.4g %s each)\n", run.benchmark_name().c_str(),
                static_cast<long long>(run.iterations), run.GetAdjustedRealTime(),
                benchmark::GetTimeUnitString(run.time_unit));
    if (run.error_occurred) {
      std::printf("  ERROR: %s\n", run.error_message.c_str());
      // A failed run shows its error and none of its counters.
      continue;
    }
    const auto& counters = run.counters;
    std::set<std::string> shown;
    for (const auto& [name, counter] : counters) {
      if (!ends_with(name, kEngine)) continue;
      const std::string figure = name.substr(0, name.size() - kEngine.size());
      // Marks each counter it finds as shown, so the closing loop skips it. The _engine lookup
      // always finds the counter being visited.
      auto value = [&](const char* suffix) -> const benchmark::Counter* {
        const auto found = counters.find(figure + suffix);
        if (found == counters.end()) return nullptr;
        shown.insert(found->first);
        return &found->second;
      };
      std::string line = "  " + figure;
      // Pads the figure to 26 columns, with at least one space after longer names: "  open"
      // becomes 26 characters.
      line.resize(std::max<std::size_t>(line.size() + 1, 26), ' ');
      char text[160];
      std::snprintf(text, sizeof text, "engine %-10.4g", value("_engine")->value);
      line += text;
      if (const auto* plain = value("_plain")) {
        std::snprintf(text, sizeof text, " plain %-10.4g", plain->value);
        line += text;
      }
      if (const auto* ratio = value("_ratio")) {
        const auto* lowest = value("_ratio_min");
        const auto* highest = value("_ratio_max");
        // A missing lowest or highest bound prints as 0.000.
        std::snprintf(text, sizeof text, " ratio %.3f (%.3f-%.3f)", ratio->value, lowest ? lowest->value : 0.0,
                      highest ? highest->value : 0.0);
        line += text;
      }
      if (const auto* limit = value("_limit")) {
        std::snprintf(text, sizeof text, "  limit %.4g", limit->value);
        line += text;
      }
      std::printf("%s\n", line.c_str());
    }
    for (const auto& [name, counter] : counters) {
      if (!shown.contains(name)) std::printf("  %-24s %.4g\n", name.c_str(), counter.value);
    }
  }
  std::fflush(stdout);
}

}  // namespace depot::bench
