// Backups while another connection writes the same file, and backups and
// restores killed half way: every file under a final name is whole.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>  // setenv
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <optional>
#include <thread>

#include "backup_fixture.hpp"
#include "database/backup.hpp"
#include "database/backup_copy.hpp"
#include "database/online_copy.hpp"
#include "database/untouched_file.hpp"
#include "database/validate_database.hpp"
#include "lib/startup.hpp"

namespace depot::database::testing {
namespace {

namespace fs = std::filesystem;

// Enough rows for a copy of many steps of 100 pages.
void add_bulk_rows(Connection& connection) {
  exec_or_die(connection,
              "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<4000) "
              "INSERT INTO categories(id,name,notes) SELECT 'c'||i,'Catégorie '||i,hex(randomblob(200)) FROM n;");
}

bool whole_database(const fs::path& path) {
  auto copy = open_untouched(path);
  return copy && validate_database(*copy).has_value();
}

std::vector<fs::path> named(const fs::path& folder, std::string_view prefix) {
  std::vector<fs::path> found;
  for (const auto& entry : fs::directory_iterator(folder))
    if (entry.path().filename().string().starts_with(prefix)) found.push_back(entry.path());
  return found;
}

// Another connection to the live file that writes as fast as it can.
class Writer {
 public:
  explicit Writer(const fs::path& file) : thread_([this, file] { run(file); }) {}
  ~Writer() {
    stop_ = true;
    thread_.join();
  }
  int writes() const { return writes_; }

 private:
  void run(const fs::path& file) {
    auto connection = Connection::open(file.string(), SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX);
    if (!connection || !connection->set_busy_timeout(5000)) return;
    while (!stop_) {
      if (connection->exec("INSERT INTO audit_logs(id,action) VALUES(lower(hex(randomblob(16))),'LOAD')")) ++writes_;
    }
  }
  std::atomic<bool> stop_ = false;
  std::atomic<int> writes_ = 0;
  std::thread thread_;
};

using BackupUnderLoad = BackupTest;

TEST_F(BackupUnderLoad, CreateAndRestoreFinishWhileAnotherConnectionWrites) {
  add_bulk_rows(state->connection);
  fs::path backup;
  {
    Writer writer(data / "stock.db");
    while (writer.writes() < 10) std::this_thread::yield();
    const int before = writer.writes();
    backup = make_backup("under-load.db");
    EXPECT_EQ(error_of("backup.restore", backup), "");
    EXPECT_GT(writer.writes(), before);
  }
  EXPECT_TRUE(whole_database(backup));
  EXPECT_EQ(live_number("SELECT count(*) FROM categories"), 4000);
  EXPECT_TRUE(validate_database(state->connection));
}

TEST(OnlineCopy, GivesUpOnASourceThatAnotherConnectionKeepsLocked) {
  TempFolder folder;
  const auto path = folder.file("locked.db");
  auto holder = open_raw(path);
  exec_or_die(holder, "CREATE TABLE t(x); INSERT INTO t VALUES(1); BEGIN EXCLUSIVE; INSERT INTO t VALUES(2);");
  auto source = open_raw(path);
  auto into = Connection::open(":memory:", SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
  ASSERT_TRUE(into);
  auto copied = copy_database(source, *into, std::chrono::milliseconds(50));
  ASSERT_FALSE(copied);
  EXPECT_EQ(copied.error().code & 0xff, SQLITE_BUSY);
  EXPECT_FALSE(into->exec("SELECT * FROM t"));
}

TEST_F(BackupUnderLoad, CopiesThatFailTheirCheckLeaveNoFile) {
  const auto good = make_backup("good.db");
  // A change the copies' validation refuses, planted behind the engine's back.
  exec_or_die(state->connection, "DROP TRIGGER audit_no_delete");
  EXPECT_EQ(error_of("backup.create", outside / "refused.db"), "INVALID_BACKUP");
  EXPECT_EQ(error_of("backup.restore", good), "INVALID_BACKUP");  // its safety copy is refused
  EXPECT_EQ(file_names(outside), std::vector<std::string>{"good.db"});
  EXPECT_TRUE(named(data, "pre-restore-").empty());
  EXPECT_TRUE(named(data, ".korvel-").empty());
}

// Runs `work` in a child process with its own state on the data folder and
// kills it `delay` after the child is about to begin (never, without a
// delay). Returns how long the child worked, or nothing when it was killed.
std::optional<std::chrono::microseconds> run_child(const fs::path& data, std::optional<std::chrono::microseconds> delay,
                                                   const std::function<void(AppState&)>& work) {
  int ready[2];
  if (::pipe(ready) != 0) return std::nullopt;
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(ready[0]);
    auto state = open_app_state(data);
    if (!state) ::_exit(2);
    const char go = 1;
    if (::write(ready[1], &go, 1) != 1) ::_exit(2);
    work(**state);
    ::_exit(0);
  }
  ::close(ready[1]);
  char go = 0;
  const bool began = ::read(ready[0], &go, 1) == 1;
  ::close(ready[0]);
  const auto start = std::chrono::steady_clock::now();
  if (began && delay) {
    std::this_thread::sleep_for(*delay);
    ::kill(child, SIGKILL);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  if (!began || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
  return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start);
}

// Times `work` in a first child left to finish, then kills ten more at
// moments spread over that time; `check` runs after each child.
void kill_while_working(const fs::path& data, const std::function<void(AppState&)>& work,
                        const std::function<void(bool finished)>& check) {
  const auto duration = run_child(data, std::nullopt, work);
  ASSERT_TRUE(duration);
  check(true);
  int killed = 0;
  for (int moment = 0; moment < 10; ++moment) {
    const bool finished = run_child(data, *duration * moment / 10, work).has_value();
    if (!finished) ++killed;
    check(finished);
  }
  EXPECT_GT(killed, 0);
}

using BackupKilled = BackupTest;

TEST_F(BackupKilled, CreateLeavesTheWholeBackupOrNothing) {
  add_bulk_rows(state->connection);
  int attempt = 0;
  fs::path target = outside / "backup-0.db";
  kill_while_working(
      data, [&](AppState& child) { (void)create_backup(child, "", target); },
      [&](bool finished) {
        if (finished || fs::exists(target)) {
          EXPECT_TRUE(whole_database(target)) << target;
        }
        for (const auto& temporary : named(outside, ".korvel-")) fs::remove(temporary);
        target = outside / ("backup-" + std::to_string(++attempt) + ".db");
      });
}

TEST_F(BackupKilled, RestoreLeavesWholeSafetyCopiesAndTheOldOrTheNewContent) {
  add_bulk_rows(state->connection);
  const auto backup = make_backup();
  const auto add_late_unit = [&] {
    exec_or_die(state->connection, "INSERT INTO units(id,code,name) VALUES('late','T-LATE','Après la sauvegarde')");
  };
  add_late_unit();
  // The candidate's private copy goes to a temporary folder of the test's
  // own: a child killed while it works leaves that copy behind.
  const fs::path private_copies = root.file("tmp");
  fs::create_directories(private_copies);
  kill_while_working(
      data,
      [&](AppState& child) {
        ::setenv("TMPDIR", private_copies.c_str(), 1);
        (void)restore_backup(child, "", backup);
      },
      [&](bool finished) {
        for (const auto& copy : named(data, "pre-restore-")) EXPECT_TRUE(whole_database(copy)) << copy;
        EXPECT_TRUE(validate_database(state->connection));
        const auto late = live_number("SELECT count(*) FROM units WHERE id='late'");
        EXPECT_TRUE(late == 0 || late == 1);
        if (finished) {
          EXPECT_EQ(late, 0);
        }
        // The next child has something to replace again.
        if (late == 0) add_late_unit();
        for (const auto& temporary : named(data, ".korvel-")) fs::remove(temporary);
        if (finished) {
          EXPECT_TRUE(fs::is_empty(private_copies)) << "a finished restore removes its private copy";
        }
        fs::remove_all(private_copies);
        fs::create_directories(private_copies);
      });
}

TEST_F(BackupKilled, TheNextStartRemovesWhatAKilledSafetyCopyLeft) {
  add_bulk_rows(state->connection);
  int attempt = 0;
  bool copy_left = false;
  kill_while_working(
      data,
      [&](AppState& child) {
        (void)publish_database_copy(child.connection, data / ("pre-restore-" + std::to_string(attempt) + ".db"));
      },
      [&](bool) {
        ++attempt;
        copy_left = copy_left || !named(data, ".korvel-backup-").empty();
      });
  EXPECT_TRUE(copy_left) << "no kill came during a copy";
  ASSERT_TRUE(run_child(data, std::nullopt, [](AppState&) {}));
  EXPECT_EQ(named(data, ".korvel-backup-"), std::vector<fs::path>{});
}

}  // namespace
}  // namespace depot::database::testing
