// backup.create, and the safety copy a restore makes first, each beside what
// SQLite's own shell does for a backup (".backup": an online copy in steps of
// 100 pages) followed by one PRAGMA integrity_check of the copy. Run on the
// generated database at 100,000 and at 1,000,000 movements.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>

#include "database/backup.hpp"
#include "database/backup_copy.hpp"
#include "lib/startup.hpp"
#include "support/database_generator.hpp"
#include "support/side_by_side.hpp"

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

BENCHMARK(BM_BackupCreateBesideShellBackup)->Apply(bench::at_both_database_sizes);
BENCHMARK(BM_SafetyCopyBesideShellBackup)->Apply(bench::at_both_database_sizes);

}  // namespace

BENCHMARK_MAIN();
