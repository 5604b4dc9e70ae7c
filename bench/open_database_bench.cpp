// Start-up as the program makes it (the data folder's database opened with
// its start-up check) beside a plain program that runs only the checks the
// start-up check cannot do without: PRAGMA integrity_check, PRAGMA
// foreign_key_check and the ledger query, with the same statements as the
// start-up check and each as many times as it runs them, through the same
// memory mapping and page cache (2 GiB, 256 MiB). How many times is counted
// once per file, before the rounds, from the statements the program's start-up
// runs (a trace on every connection it opens); a count of 0 stops the
// benchmark, as the plain program would then no longer do the same work. One
// bare PRAGMA integrity_check, through the same mapping and with SQLite's
// defaults, is printed beside start-up for information. Each runs in a fresh
// process of its own (this program started again), in turn, on a copy of the
// generated database at 100,000 and at 1,000,000 movements. The memory of the
// started program is measured by output_memory_bench.
//
// Figures (seconds): time_* against the plain checks (goal: ratio at most
// 1.1), time_vs_integrity_check_* against the one integrity check through the
// same mapping, time_vs_defaults_* against it with SQLite's defaults; and
// integrity_checks, foreign_key_checks and ledger_queries, how many times
// start-up runs each.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "lib/startup.hpp"
#include "support/child_process.hpp"
#include "support/data_folder.hpp"
#include "support/side_by_side.hpp"

namespace {

using namespace depot;
namespace fs = std::filesystem;

// The start-up check's statements, in its order, with the text it prepares
// them with: the trace below finds them by that text.
enum Check { integrity, foreign_keys, ledger };
constexpr std::array<const char*, 3> kCheckSql = {
    "PRAGMA integrity_check",
    "PRAGMA foreign_key_check",
    "SELECT total(b.quantity IS NULL OR b.quantity<>g.q)>0 OR total(g.q<>0)<>(SELECT count(*) FROM balances WHERE "
    "quantity<>0) FROM (SELECT product_id,warehouse_id,sum(quantity) AS q FROM movements GROUP BY "
    "product_id,warehouse_id) g LEFT JOIN balances b USING(product_id,warehouse_id)",
};
using CheckCounts = std::array<int, 3>;

// ---------------------------------------------------------------------------
// Counting the checks of the program's start-up

CheckCounts counted;

int count_check(unsigned type, void*, void*, void* sql) {
  if (type != SQLITE_TRACE_STMT) return 0;
  for (std::size_t check = 0; check < kCheckSql.size(); ++check) {
    if (std::string_view(static_cast<const char*>(sql)) == kCheckSql[check]) ++counted[check];
  }
  return 0;
}

int trace_connection(sqlite3* db, const char**, const sqlite3_api_routines*) {
  return sqlite3_trace_v2(db, SQLITE_TRACE_STMT, count_check, nullptr);
}

// --count-checks DATA_DIR: starts up as the program does, with every
// connection traced, and prints how many times each check ran.
int count_start_up_checks(const fs::path& data_dir) {
  sqlite3_auto_extension(reinterpret_cast<void (*)()>(trace_connection));
  auto opened = open_app_state(data_dir);
  if (!opened) throw std::runtime_error("start-up: " + opened.error());
  std::printf("%d %d %d\n", counted[integrity], counted[foreign_keys], counted[ledger]);
  return 0;
}

// ---------------------------------------------------------------------------
// The plain program

// One run of the check on `db`: integrity_check answers "ok",
// foreign_key_check no row, the ledger query false.
bool check_passes(sqlite3* db, Check check) {
  sqlite3_stmt* statement = nullptr;
  if (sqlite3_prepare_v2(db, kCheckSql[check], -1, &statement, nullptr) != SQLITE_OK) return false;
  const int rc = sqlite3_step(statement);
  bool ok = false;
  if (check == integrity) {
    const auto* answer = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
    ok = rc == SQLITE_ROW && answer != nullptr && std::string_view(answer) == "ok";
  } else if (check == foreign_keys) {
    ok = rc == SQLITE_DONE;
  } else {
    ok = rc == SQLITE_ROW && sqlite3_column_int64(statement, 0) == 0;
  }
  sqlite3_finalize(statement);
  return ok;
}

// Runs each check `counts[check]` times, one round of checks per connection,
// as the start-up check validates on a connection of its own each time.
// Throws unless every check passes.
void run_plain_checks(const fs::path& database, const CheckCounts& counts) {
  const int rounds = std::max({counts[integrity], counts[foreign_keys], counts[ledger]});
  for (int round = 0; round < rounds; ++round) {
    sqlite3* db = nullptr;
    bool ok = sqlite3_open_v2(database.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) ==
                  SQLITE_OK &&
              sqlite3_exec(db, "PRAGMA mmap_size=2147418112; PRAGMA cache_size=-262144;", nullptr, nullptr,
                           nullptr) == SQLITE_OK;
    for (const Check check : {integrity, foreign_keys, ledger}) {
      if (ok && round < counts[check]) ok = check_passes(db, check);
    }
    sqlite3_close_v2(db);
    if (!ok) throw std::runtime_error("the checks failed on " + database.string());
  }
}

// ---------------------------------------------------------------------------
// The children and the parent

// --start-up DATA_DIR | --integrity-check FILE | --integrity-check-mapped
// FILE | --checks FILE I F L: prints the seconds the work took in this fresh
// process.
int timed_child(const std::string& mode, char** arguments) {
  const fs::path target = arguments[0];
  bool ok = true;
  std::unique_ptr<AppState> state;
  const double seconds = bench::seconds_of([&] {
    if (mode == "--start-up") {
      auto opened = open_app_state(target);
      ok = opened.has_value();
      if (ok) state = std::move(*opened);
    } else if (mode == "--checks") {
      run_plain_checks(target, {std::stoi(arguments[1]), std::stoi(arguments[2]), std::stoi(arguments[3])});
    } else {
      ok = bench::integrity_check_passes(
          target, mode == "--integrity-check" ? bench::CheckReading::defaults : bench::CheckReading::engine_mapping);
    }
  });
  if (!ok) return 1;
  std::printf("%.6f\n", seconds);
  return 0;
}

double seconds_in_child(const std::vector<std::string>& arguments) {
  return std::stod(bench::output_of_child(arguments));
}

void BM_StartupBesideItsChecks(benchmark::State& state) {
  bench::GeneratedDataFolder folder(state.range(0));
  CheckCounts counts{};
  std::istringstream(bench::output_of_child({"--count-checks", folder.data_dir().string()})) >>
      counts[integrity] >> counts[foreign_keys] >> counts[ledger];
  if (counts[integrity] == 0 || counts[foreign_keys] == 0 || counts[ledger] == 0) {
    state.SkipWithError("start-up no longer runs every statement of the plain checks");
    return;
  }
  const std::string database = folder.database().string();
  bench::Figure against_checks, against_integrity_check, against_defaults;
  for (auto _ : state) {
    const double checks = seconds_in_child({"--checks", database, std::to_string(counts[integrity]),
                                            std::to_string(counts[foreign_keys]), std::to_string(counts[ledger])});
    const double mapped = seconds_in_child({"--integrity-check-mapped", database});
    const double defaults = seconds_in_child({"--integrity-check", database});
    const double engine = seconds_in_child({"--start-up", folder.data_dir().string()});
    against_checks.add(engine, checks);
    against_integrity_check.add(engine, mapped);
    against_defaults.add(engine, defaults);
    state.SetIterationTime(engine);
  }
  against_checks.report(state, "time");
  state.counters["time_limit"] = 1.1;
  against_integrity_check.report(state, "time_vs_integrity_check");
  against_defaults.report(state, "time_vs_defaults");
  state.counters["integrity_checks"] = counts[integrity];
  state.counters["foreign_key_checks"] = counts[foreign_keys];
  state.counters["ledger_queries"] = counts[ledger];
}

BENCHMARK(BM_StartupBesideItsChecks)->Apply(bench::at_both_database_sizes)->Iterations(5);

}  // namespace

int main(int argc, char** argv) {
  auto timed = [](const char* flag, int arguments) {
    return bench::ChildMode{flag, arguments, [flag](char** given) { return timed_child(flag, given); }};
  };
  return bench::benchmark_main(argc, argv,
                               {timed("--start-up", 1), timed("--integrity-check", 1),
                                timed("--integrity-check-mapped", 1), timed("--checks", 4),
                                {"--count-checks", 1, [](char** given) { return count_start_up_checks(given[0]); }}});
}
