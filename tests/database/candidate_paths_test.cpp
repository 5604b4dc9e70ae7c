// What a backup candidate's path may name, through inspection and restore:
// links are followed to the file they name, whatever is not a plain file
// once they are is no backup, and nothing reached through a link lies in the
// data folder. The live database and its log are refused under any name. A
// FIFO never makes either operation wait for a writer that never comes, even
// when it takes the candidate's name, or its log's, between two looks.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdio.h>  // renameat2
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <set>
#include <span>
#include <thread>

#include "backup_fixture.hpp"
#include "database/backup.hpp"
#include "support/special_files.hpp"
#include "support/test_mounts.hpp"

namespace depot::database::testing {
namespace {

namespace fs = std::filesystem;
using depot::testing::ProcessMount;
using depot::testing::make_fifo;
using depot::testing::make_socket;

struct Case {
  const char* what;
  fs::path path;
  const char* code;  // empty: restores
};

class CandidateTable : public BackupTest {
 protected:
  // Inspects then restores each path: a backup restores; anything else is
  // refused with its code by both and leaves the live database, the data
  // folder and the sessions as they were.
  void expect_answers(std::span<const Case> cases) {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.what);
      const auto live_files = file_names(data);
      const auto audit = live_number("SELECT count(*) FROM audit_logs");
      EXPECT_EQ(error_of("backup.inspect", c.path), c.code);
      EXPECT_EQ(error_of("backup.restore", c.path), c.code);
      if (std::string(c.code).empty()) {
        token = sign_in();  // a restore ends every session
        continue;
      }
      EXPECT_EQ(file_names(data), live_files) << "no safety copy for a refused candidate";
      EXPECT_EQ(live_number("SELECT count(*) FROM audit_logs"), audit);
      EXPECT_TRUE(call("auth.me", Json::object(), token));
    }
  }
};

TEST_F(CandidateTable, LinksAreFollowedAndOnlyPlainFilesAreRead) {
  const fs::path good = make_backup("good.db");
  fs::create_directories(outside / "folder");
  make_fifo(outside / "fifo.db");
  make_fifo(outside / "logged-fifo.db");
  write_file_bytes(outside / "logged-fifo.db-wal", "a log that would make the candidate be copied first");
  make_socket(outside / "socket.db");
  fs::copy_file(good, data / "inside.db");
  const std::pair<const char*, fs::path> links[] = {
      {"link.db", good},
      {"relative-link.db", "good.db"},
      {"link-to-link.db", outside / "link.db"},
      {"folder-link.db", outside / "folder"},
      {"fifo-link.db", outside / "fifo.db"},
      {"device-link.db", "/dev/null"},
      {"inside-link.db", data / "inside.db"},
      {"data-folder-link", data},
      {"dangling-link.db", outside / "gone.db"},
  };
  for (const auto& [name, target] : links) fs::create_symlink(target, outside / name);
  // The live file and its log under other names, in a folder of their own.
  ASSERT_TRUE(fs::is_regular_file(data / "stock.db-wal"));
  fs::create_hard_link(data / "stock.db", outside / "live.db");
  fs::copy_file(good, outside / "live-log.db");
  fs::create_hard_link(data / "stock.db-wal", outside / "live-log.db-wal");

  const Case cases[] = {
      {"a link to a backup", outside / "link.db", ""},
      {"a relative link to a backup", outside / "relative-link.db", ""},
      {"a link to a link to a backup", outside / "link-to-link.db", ""},
      {"a folder", outside / "folder", "INVALID_BACKUP"},
      {"a folder written with a final slash", (outside / "folder").string() + "/", "INVALID_BACKUP"},
      {"a link to a folder", outside / "folder-link.db", "INVALID_BACKUP"},
      {"a FIFO", outside / "fifo.db", "INVALID_BACKUP"},
      {"a FIFO with a log beside it", outside / "logged-fifo.db", "INVALID_BACKUP"},
      {"a link to a FIFO", outside / "fifo-link.db", "INVALID_BACKUP"},
      {"a socket", outside / "socket.db", "INVALID_BACKUP"},
      {"a device", "/dev/null", "INVALID_BACKUP"},
      {"a link to a device", outside / "device-link.db", "INVALID_BACKUP"},
      {"a link into the data folder", outside / "inside-link.db", "INVALID_PATH"},
      {"a link to the data folder", outside / "data-folder-link", "INVALID_PATH"},
      {"a dangling link", outside / "dangling-link.db", "INVALID_PATH"},
      {"a missing file", outside / "missing.db", "INVALID_PATH"},
      {"a relative path", "outside/good.db", "INVALID_PATH"},
      {"a hard link to the live file", outside / "live.db", "INVALID_PATH"},
      {"a backup whose log is a hard link to the live log", outside / "live-log.db", "INVALID_PATH"},
  };
  expect_answers(cases);
  EXPECT_TRUE(fs::is_fifo(fs::symlink_status(outside / "fifo.db")));
  EXPECT_TRUE(fs::is_socket(fs::symlink_status(outside / "socket.db")));
  EXPECT_TRUE(fs::is_symlink(fs::symlink_status(outside / "link.db")));
}

TEST_F(CandidateTable, TheLiveFileThroughABindMountOfItsFolderIsRefused) {
  fs::create_directories(outside / "bound");
  auto bound = ProcessMount::bind(data, outside / "bound");
  if (!bound) GTEST_SKIP() << "cannot bind-mount the data folder here, so this row is not run: " << bound.error();
  const Case cases[] = {
      {"the live file through a bind mount of the data folder", outside / "bound" / "stock.db", "INVALID_PATH"},
  };
  expect_answers(cases);
}

// Swaps the entries at `name` and `fifo` (a plain file and a FIFO) again and
// again, the way another program could while a request reads `name`, until
// stopped; every round ends with both back where they began. The swap is one
// atomic exchange where the file system offers it, so that `name` never lacks
// an entry between the two; else the file and the FIFO are renamed in turn.
class NameSwapper {
 public:
  NameSwapper(fs::path name, fs::path fifo)
      : thread_([=](std::stop_token stop) {
          const fs::path parked = fs::path(name).concat(".parked");
          const auto exchanged = [&] {
            return ::renameat2(AT_FDCWD, name.c_str(), AT_FDCWD, fifo.c_str(), RENAME_EXCHANGE) == 0;
          };
          while (!stop.stop_requested()) {
            if (exchanged() && exchanged()) continue;
            std::error_code ignored;
            fs::rename(name, parked, ignored);
            fs::rename(fifo, name, ignored);
            fs::rename(name, fifo, ignored);
            fs::rename(parked, name, ignored);
          }
        }) {}
  void stop() {
    std::lock_guard lock(mutex_);
    if (!thread_.joinable()) return;
    thread_.request_stop();
    thread_.join();
  }
  ~NameSwapper() { stop(); }

 private:
  std::mutex mutex_;
  std::jthread thread_;
};

// Watches requests made one after another. One that has not come back for a
// long while is taken to wait for a writer on the FIFO: the swapping stops and
// the FIFO is opened for writing again and again, until the requests end, so
// that the test fails instead of hanging.
class FifoWatchdog {
 public:
  FifoWatchdog(fs::path fifo, NameSwapper& swapper)
      : thread_([this, fifo = std::move(fifo), &swapper] {
          std::unique_lock lock(mutex_);
          for (;;) {
            const int seen = returned_;
            const bool moved = changed_.wait_for(lock, kPatience, [&] { return finished_ || returned_ != seen; });
            if (finished_) return;
            if (!moved) break;
          }
          rescued_ = true;
          lock.unlock();
          swapper.stop();
          while (!finished()) {
            const int writer = ::open(fifo.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            if (writer >= 0) ::close(writer);
          }
        }) {}
  ~FifoWatchdog() {
    {
      std::lock_guard lock(mutex_);
      finished_ = true;
    }
    changed_.notify_all();
    thread_.join();
  }
  void returned() {
    {
      std::lock_guard lock(mutex_);
      ++returned_;
    }
    changed_.notify_all();
  }
  bool rescued() const { return rescued_; }

 private:
  // Far longer than any request on a small file takes, however loaded the machine.
  static constexpr std::chrono::seconds kPatience{30};
  bool finished() {
    std::lock_guard lock(mutex_);
    return finished_;
  }
  std::mutex mutex_;
  std::condition_variable changed_;
  int returned_ = 0;
  bool finished_ = false;
  std::atomic<bool> rescued_ = false;
  std::thread thread_;
};

TEST_F(CandidateTable, AFifoSwappedInAfterTheLookNeverBlocksARequest) {
  const std::string actor = (*call("auth.me", Json::object(), token))["id"].get<std::string>();
  const fs::path good = make_backup("good.db");
  fs::copy_file(good, outside / "logged.db");
  write_file_bytes(outside / "logged.db-wal", "a log with nothing to replay, read with the candidate all the same");
  struct Swap {
    const char* what;
    fs::path candidate;
    fs::path swapped;  // a plain file, swapped again and again with a FIFO
  };
  const Swap swaps[] = {
      {"the candidate", good, good},
      {"the candidate's log", outside / "logged.db", outside / "logged.db-wal"},
  };
  constexpr int kRequests = 100;
  for (const Swap& swap : swaps) {
    SCOPED_TRACE(swap.what);
    const fs::path fifo = fs::path(swap.swapped).concat(".fifo");
    make_fifo(fifo);
    std::set<std::string> codes;
    bool rescued = false;
    {
      NameSwapper swapper(swap.swapped, fifo);
      FifoWatchdog watchdog(fifo, swapper);
      for (int i = 0; i < kRequests && !watchdog.rescued(); ++i) {
        const auto reply =
            i % 2 == 0 ? inspect_backup(*state, swap.candidate) : restore_backup(*state, actor, swap.candidate);
        codes.insert(reply ? std::string() : reply.error());
        watchdog.returned();
      }
      rescued = watchdog.rescued();
    }
    EXPECT_FALSE(rescued) << "a request waited for a writer on the FIFO";
    for (const auto& code : codes) {
      // INVALID_PATH: the name was free for a moment, where swaps are two renames.
      EXPECT_TRUE(code.empty() || code == "INVALID_BACKUP" || code == "INVALID_PATH") << code;
    }
    EXPECT_TRUE(fs::is_fifo(fs::symlink_status(fifo)));
  }
}

}  // namespace
}  // namespace depot::database::testing
