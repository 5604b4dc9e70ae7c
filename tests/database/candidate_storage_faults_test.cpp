// A good backup whose private copy meets a failing disk, a full one or a lack
// of memory, at whatever step of inspection or restore: the answer is
// STORAGE_ERROR, never that the backup is damaged or foreign, and the live
// database stays as it was.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <climits>
#include <functional>
#include <string>

#include "backup_fixture.hpp"
#include "database/backup.hpp"
#include "database/observing_vfs.hpp"

namespace depot::database::testing {
namespace {

namespace fs = std::filesystem;

// The default file system for as long as it lives: from the `from`-th call
// of one kind on one file of a candidate's private copy on, each such call
// fails with `code`. Counts those calls either way.
class FailingDisk : public ObservingVfs {
 public:
  FailingDisk(FileCall call, std::string file, int code, int from)
      : ObservingVfs(sqlite3_vfs_find(nullptr), "failing-disk"),
        call_(call),
        file_("/" + std::string(kCopyName) + file),
        code_(code),
        from_(from),
        previous_(sqlite3_vfs_find(nullptr)) {
    EXPECT_TRUE(register_vfs(true));
  }
  ~FailingDisk() override { sqlite3_vfs_register(previous_, 1); }
  int calls() const { return calls_; }

 protected:
  int observe(const char* file, FileCall call, int result) override {
    if (call != call_ || file == nullptr || !std::string_view(file).ends_with(file_) ||
        std::string_view(file).find("/korvel-candidate-") == std::string_view::npos)
      return result;
    return ++calls_ >= from_ ? code_ : result;
  }

 private:
  static constexpr std::string_view kCopyName = "candidate.db";
  FileCall call_;
  std::string file_;
  int code_;
  int from_;
  sqlite3_vfs* previous_;
  int calls_ = 0;
};

class CandidateStorageFaults : public BackupTest {
 protected:
  // A good backup copied while in use: the file, and beside it its log,
  // which holds the newest rows.
  fs::path backup_with_log() {
    const fs::path good = make_backup("good.db");
    const fs::path in_use = outside / "in-use.db";
    fs::copy_file(good, in_use);
    auto writer = open_raw(in_use);
    exec_or_die(writer,
                "PRAGMA journal_mode=WAL; PRAGMA wal_autocheckpoint=0; "
                "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<300) "
                "INSERT INTO products(id,sku,name,unit_id,notes) "
                "SELECT 'p'||i,'SKU-'||i,'Produit '||i,'piece',printf('%.500c','n') FROM n;");
    const fs::path copied = outside / "copied.db";
    for (const char* suffix : {"", "-wal"}) fs::copy_file(in_use.string() + suffix, copied.string() + suffix);
    return copied;
  }
};

TEST_F(CandidateStorageFaults, AnswerStorageErrorAtEveryStep) {
  const fs::path backup = backup_with_log();
  struct Fault {
    const char* what;
    FileCall call;
    const char* file;
    int code;
  };
  const Fault faults[] = {
      {"a read error on the copy", FileCall::read, "", SQLITE_IOERR_READ},
      {"a read error on its log while it is folded in", FileCall::read, "-wal", SQLITE_IOERR_READ},
      {"no memory to read the copy", FileCall::read, "", SQLITE_IOERR_NOMEM},
      {"a full disk under the copy", FileCall::write, "", SQLITE_FULL},
  };
  constexpr int kMoments = 10;
  for (const char* operation : {"backup.inspect", "backup.restore"}) {
    for (const Fault& fault : faults) {
      SCOPED_TRACE(std::string(operation) + ", " + fault.what);
      int calls = 0;
      {
        FailingDisk counting(fault.call, fault.file, fault.code, INT_MAX);
        ASSERT_EQ(error_of(operation, backup), "");
        calls = counting.calls();
      }
      ASSERT_GT(calls, 0);
      if (std::string(operation) == "backup.restore") token = sign_in();
      const auto audit = live_number("SELECT count(*) FROM audit_logs");
      for (int moment = 0; moment < kMoments; ++moment) {
        const int from = 1 + (calls - 1) * moment / (kMoments - 1);
        FailingDisk failing(fault.call, fault.file, fault.code, from);
        EXPECT_EQ(error_of(operation, backup), "STORAGE_ERROR") << "from call " << from << " of " << calls;
        EXPECT_EQ(live_number("SELECT count(*) FROM audit_logs"), audit);
      }
    }
  }
}

// SQLite's own memory running out, at any moment of its work on the copy
// (a limit raised step by step until the operation succeeds).
TEST_F(CandidateStorageFaults, MemoryRunningOutAnswersStorageError) {
  const fs::path backup = backup_with_log();
  const auto audit = live_number("SELECT count(*) FROM audit_logs");
  const std::pair<const char*, std::function<EngineResult()>> operations[] = {
      {"inspect", [&] { return inspect_backup(*state, backup); }},
      {"restore", [&] { return restore_backup(*state, "", backup); }},
  };
  for (const auto& [what, operation] : operations) {
    SCOPED_TRACE(what);
    for (sqlite3_int64 room = 0;; room += std::max<sqlite3_int64>(8 << 10, room / 64)) {
      ASSERT_LT(room, 256 << 20) << "never succeeded";
      sqlite3_hard_heap_limit64(sqlite3_memory_used() + room);
      const EngineResult answer = operation();
      sqlite3_hard_heap_limit64(0);
      if (answer) break;
      EXPECT_EQ(answer.error(), "STORAGE_ERROR") << "with " << room << " bytes to spare";
      EXPECT_EQ(live_number("SELECT count(*) FROM audit_logs"), audit);
    }
  }
}

}  // namespace
}  // namespace depot::database::testing
