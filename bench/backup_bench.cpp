// backup.create, the safety copy a restore makes first, backup.inspect and
// backup.restore, each beside a plain program doing the same work with every
// check the file format asks for (support/plain_backup.hpp): the copy and its
// validation, the candidate's validation, and for a restore the safety copy,
// the staged copy in memory and its validation too. Run on the generated
// database at 100,000 and at 1,000,000 movements; inspect and restore, whose
// candidate may not pass 512 MiB, at 100,000 and at 650,000 (a file of about
// 475 MB).
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "database/backup.hpp"
#include "database/backup_copy.hpp"
#include "lib/startup.hpp"
#include "support/database_generator.hpp"
#include "support/plain_backup.hpp"
#include "support/side_by_side.hpp"
#include "support/child_process.hpp"

namespace {

using namespace depot;
namespace fs = std::filesystem;

// A private copy of the generated database opened as start-up does, the
// plain programs' own connection to it, and a folder outside it for the
// copies. Removed with the object.
struct LiveDatabase {
  fs::path root;
  std::unique_ptr<AppState> state;
  sqlite3* plain = nullptr;

  explicit LiveDatabase(std::int64_t movements) {
    const auto& source = bench::shared_generated_database(
        bench::DatabaseShape{.products = 100000, .warehouses = 10, .movements = movements});
    std::string pattern = (fs::temp_directory_path() / "depot-backup-bench-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp");
    root = pattern;
    fs::create_directories(root / "data");
    fs::create_directories(root / "copies");
    bench::copy_database(source, root / "data" / "stock.db");
    auto opened = open_app_state(root / "data");
    if (!opened) throw std::runtime_error(opened.error());
    state = std::move(*opened);
    if (sqlite3_open_v2(live_file().c_str(), &plain, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) !=
            SQLITE_OK ||
        sqlite3_exec(plain, "PRAGMA foreign_keys=ON; PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL;", nullptr,
                     nullptr, nullptr) != SQLITE_OK)
      throw std::runtime_error("cannot open the live file plainly");
    sqlite3_busy_timeout(plain, 5000);
  }
  ~LiveDatabase() {
    sqlite3_close_v2(plain);
    state.reset();
    std::error_code ignored;
    fs::remove_all(root, ignored);
  }
  fs::path live_file() const { return root / "data" / "stock.db"; }
  fs::path copy_file() const { return root / "copies" / "copy.db"; }
};

void remove_copy(const fs::path& path) {
  std::error_code ignored;
  for (const char* suffix : {"", "-wal", "-shm", "-journal"}) fs::remove(path.string() + suffix, ignored);
}

// The safety copies of the rounds would fill the disk.
void remove_safety_copies(const fs::path& data_dir) {
  std::vector<fs::path> safety_copies;
  for (const auto& entry : fs::directory_iterator(data_dir)) {
    if (entry.path().filename().string().starts_with("pre-restore-")) safety_copies.push_back(entry.path());
  }
  for (const auto& copy : safety_copies) remove_copy(copy);
}

// True when the plain program did its work; else the benchmark stops.
bool plain_done(benchmark::State& state, const char* what, bool done) {
  if (!done) state.SkipWithError((std::string("the plain ") + what + " failed").c_str());
  return done;
}

void BM_BackupCreate(benchmark::State& state) {
  LiveDatabase live(state.range(0));
  bench::run_side_by_side(
      state,
      [&] {
        auto created = database::create_backup(*live.state, bench::kGeneratedOperatorId, live.copy_file());
        if (!created) state.SkipWithError(("backup.create failed: " + created.error()).c_str());
        remove_copy(live.copy_file());
        return created.has_value();
      },
      [&] {
        const bool done = bench::plain_backup_create(live.plain, live.copy_file(), bench::kGeneratedOperatorId);
        remove_copy(live.copy_file());
        return plain_done(state, "backup", done);
      });
}

void BM_SafetyCopy(benchmark::State& state) {
  LiveDatabase live(state.range(0));
  const fs::path safety_copy = live.root / "data" / "pre-restore-bench.db";
  bench::run_side_by_side(
      state,
      [&] {
        auto written = database::publish_database_copy(live.state->connection, safety_copy);
        if (!written) state.SkipWithError(("safety copy failed: " + written.error()).c_str());
        remove_copy(safety_copy);
        return written.has_value();
      },
      [&] {
        const bool done = bench::plain_safety_copy(live.plain, safety_copy);
        remove_copy(safety_copy);
        return plain_done(state, "safety copy", done);
      });
}

// A backup of the live database, made once, as the candidate of inspect and
// restore. Restoring it again and again leaves the same content each time.
fs::path make_candidate(LiveDatabase& live, benchmark::State& state) {
  const fs::path candidate = live.root / "copies" / "candidate.db";
  auto created = database::create_backup(*live.state, bench::kGeneratedOperatorId, candidate);
  if (!created) state.SkipWithError(("backup.create failed: " + created.error()).c_str());
  return candidate;
}

// True when the operation answered; else the benchmark stops with its code.
bool answered(benchmark::State& state, const char* operation, const EngineResult& reply) {
  if (!reply) state.SkipWithError((std::string(operation) + " failed: " + reply.error()).c_str());
  return reply.has_value();
}

void BM_BackupInspect(benchmark::State& state) {
  LiveDatabase live(state.range(0));
  const fs::path candidate = make_candidate(live, state);
  bench::run_side_by_side(
      state, [&] { return answered(state, "backup.inspect", database::inspect_backup(*live.state, candidate)); },
      [&] { return plain_done(state, "inspection", bench::plain_backup_inspect(candidate)); });
}

void BM_BackupRestore(benchmark::State& state) {
  LiveDatabase live(state.range(0));
  const fs::path candidate = make_candidate(live, state);
  bench::run_side_by_side(
      state,
      [&] {
        const bool ok = answered(state, "backup.restore",
                                 database::restore_backup(*live.state, bench::kGeneratedOperatorId, candidate));
        remove_safety_copies(live.root / "data");
        return ok;
      },
      [&] {
        const bool done = bench::plain_backup_restore(live.plain, candidate, live.root / "data",
                                                      bench::kGeneratedOperatorId);
        remove_safety_copies(live.root / "data");
        return plain_done(state, "restore", done);
      });
}

// The two sizes of candidate: the smaller generated file, and one near the
// largest a candidate may be (the 1,000,000-movement file is larger).
void at_candidate_sizes(benchmark::internal::Benchmark* benchmark) {
  benchmark->ArgName("movements")
      ->Arg(100000)
      ->Arg(650000)
      ->UseManualTime()
      ->Unit(benchmark::kSecond)
      ->Iterations(3);
}

BENCHMARK(BM_BackupCreate)->Apply(bench::at_both_database_sizes);
BENCHMARK(BM_SafetyCopy)->Apply(bench::at_both_database_sizes);
BENCHMARK(BM_BackupInspect)->Apply(at_candidate_sizes);
BENCHMARK(BM_BackupRestore)->Apply(at_candidate_sizes);

}  // namespace

int main(int argc, char** argv) { return depot::bench::benchmark_main(argc, argv, {}); }
