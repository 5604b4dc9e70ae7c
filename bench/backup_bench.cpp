// backup.create, the safety copy a restore makes first, and backup.restore,
// each beside what SQLite's own shell does for a backup (".backup": an online
// copy in steps of 100 pages) followed by one PRAGMA integrity_check of the
// copy; backup.inspect beside one integrity check of the candidate. Run on
// the generated database at 100,000 and at 1,000,000 movements; inspect and
// restore, whose candidate may not pass 512 MiB, at 100,000 and at 650,000
// (a file of about 475 MB).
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
#include "support/side_by_side.hpp"
#include "support/child_process.hpp"

namespace {

using namespace depot;
namespace fs = std::filesystem;

// A private copy of the generated database opened as start-up does, and a
// folder outside it for the copies. Removed with the object.
struct LiveDatabase {
  fs::path root;
  std::unique_ptr<AppState> state;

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
  }
  ~LiveDatabase() {
    state.reset();
    std::error_code ignored;
    fs::remove_all(root, ignored);
  }
  fs::path live_file() const { return root / "data" / "stock.db"; }
  fs::path copy_file() const { return root / "copies" / "copy.db"; }

  // The reference of both benchmarks: the shell's backup of the live file
  // and its check, with the copy removed again.
  bool shell_backup(benchmark::State& state) const;
};

// What "sqlite3 stock.db '.backup copy.db'" does, then the check of the copy.
bool shell_backup_and_check(const fs::path& from, const fs::path& to) {
  sqlite3* source = nullptr;
  sqlite3* copy = nullptr;
  bool ok = sqlite3_open_v2(from.c_str(), &source, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK &&
            sqlite3_open_v2(to.c_str(), &copy, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) == SQLITE_OK;
  if (ok) {
    sqlite3_backup* backup = sqlite3_backup_init(copy, "main", source, "main");
    ok = backup != nullptr;
    if (ok) {
      while (sqlite3_backup_step(backup, 100) == SQLITE_OK) {
      }
      ok = sqlite3_backup_finish(backup) == SQLITE_OK;
    }
  }
  sqlite3_close_v2(copy);
  sqlite3_close_v2(source);
  return ok && bench::integrity_check_passes(to);
}

void remove_copy(const fs::path& path) {
  std::error_code ignored;
  for (const char* suffix : {"", "-wal", "-shm", "-journal"}) fs::remove(path.string() + suffix, ignored);
}

bool LiveDatabase::shell_backup(benchmark::State& state) const {
  const bool ok = shell_backup_and_check(live_file(), copy_file());
  if (!ok) state.SkipWithError("shell backup failed");
  remove_copy(copy_file());
  return ok;
}

void BM_BackupCreateBesideShellBackup(benchmark::State& state) {
  LiveDatabase live(state.range(0));
  bench::run_side_by_side(
      state,
      [&] {
        auto created = database::create_backup(*live.state, bench::kGeneratedOperatorId, live.copy_file());
        if (!created) state.SkipWithError(("backup.create failed: " + created.error()).c_str());
        remove_copy(live.copy_file());
        return created.has_value();
      },
      [&] { return live.shell_backup(state); });
}

void BM_SafetyCopyBesideShellBackup(benchmark::State& state) {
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
      [&] { return live.shell_backup(state); });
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

void BM_BackupInspectBesideIntegrityCheck(benchmark::State& state) {
  LiveDatabase live(state.range(0));
  const fs::path candidate = make_candidate(live, state);
  bench::run_side_by_side(
      state, [&] { return answered(state, "backup.inspect", database::inspect_backup(*live.state, candidate)); },
      [&] {
        const bool ok = bench::integrity_check_passes(candidate);
        if (!ok) state.SkipWithError("integrity check failed");
        return ok;
      });
}

void BM_BackupRestoreBesideShellBackup(benchmark::State& state) {
  LiveDatabase live(state.range(0));
  const fs::path candidate = make_candidate(live, state);
  bench::run_side_by_side(
      state,
      [&] {
        const bool ok = answered(state, "backup.restore",
                                 database::restore_backup(*live.state, bench::kGeneratedOperatorId, candidate));
        // The safety copies of the rounds would fill the disk.
        std::vector<fs::path> safety_copies;
        for (const auto& entry : fs::directory_iterator(live.root / "data")) {
          if (entry.path().filename().string().starts_with("pre-restore-")) safety_copies.push_back(entry.path());
        }
        for (const auto& copy : safety_copies) remove_copy(copy);
        return ok;
      },
      [&] { return live.shell_backup(state); });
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

BENCHMARK(BM_BackupCreateBesideShellBackup)->Apply(bench::at_both_database_sizes);
BENCHMARK(BM_SafetyCopyBesideShellBackup)->Apply(bench::at_both_database_sizes);
BENCHMARK(BM_BackupInspectBesideIntegrityCheck)->Apply(at_candidate_sizes);
BENCHMARK(BM_BackupRestoreBesideShellBackup)->Apply(at_candidate_sizes);

}  // namespace

int main(int argc, char** argv) { return depot::bench::benchmark_main(argc, argv, {}); }
