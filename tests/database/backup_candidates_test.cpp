// Candidate files that pass for this application's database at first sight
// but differ in how they are stored, through inspection and restore.
#include <gtest/gtest.h>
#include <stdlib.h>  // setenv

#include <cstdlib>
#include <functional>
#include <optional>

#include "backup_fixture.hpp"
#include "database/schema_scripts.hpp"
#include "engine/password.hpp"
#include "support/test_mounts.hpp"

namespace depot::database::testing {
namespace {

constexpr const char* kCandidatePassword = "motdepasse-candidat";

const std::string& candidate_password_hash() {
  static const std::string hash = hash_password(kCandidatePassword).value();
  return hash;
}

// A current file made the way a program other than this one could: `before`
// runs on the empty file (storage settings), `after` once the schema, its
// seeds, an active administrator "candidat" and one posted movement (row id
// 41, 5 units of p1 in w1) are in.
void write_candidate(const std::filesystem::path& path, const std::string& before, const std::string& after) {
  auto connection = open_raw(path);
  exec_or_die(connection, before);
  exec_or_die(connection, std::string(kCreationScript) + std::string(kMigrationScript));
  exec_or_die(connection,
              "INSERT INTO users VALUES('cand-admin','candidat','Candidat','" + candidate_password_hash() +
                  "','admin',1);"
                  "INSERT INTO warehouses(id,name,code) VALUES('w1','Dépôt candidat','WC');"
                  "INSERT INTO products(id,sku,name,unit_id) VALUES('p1','VIS-1','Vis','piece');"
                  "INSERT INTO documents(id,reference,kind,reason,date,warehouse_id,operator_id) "
                  "VALUES('d1','ENT-2026-000001','entry','Achat','2026-01-01','w1','cand-admin');"
                  "INSERT INTO movements(rowid,id,document_id,product_id,warehouse_id,kind,quantity,before_quantity,"
                  "after_quantity) VALUES(41,'m1','d1','p1','w1','entry',5,0,5);" +
                  after);
}

// A copy of a file in use, taken the way a user copies a folder while the
// program runs: the file and beside it its write-ahead log, which alone holds
// the administrator's current password (the file itself still has an old one).
void write_copy_in_use(const std::filesystem::path& path) {
  const auto source = path.parent_path() / "in use" / path.filename();
  std::filesystem::create_directories(source.parent_path());
  write_candidate(source, "PRAGMA journal_mode=WAL;", "UPDATE users SET password_hash='-' WHERE id='cand-admin';");
  {
    auto in_use = open_raw(source);
    exec_or_die(in_use, "PRAGMA wal_autocheckpoint=0; UPDATE users SET password_hash='" + candidate_password_hash() +
                            "' WHERE id='cand-admin';");
    for (const char* suffix : {"", "-wal"})
      std::filesystem::copy_file(source.string() + suffix, path.string() + suffix);
  }
  std::filesystem::remove_all(source.parent_path());
}

struct Candidate {
  const char* what;
  std::function<void(const std::filesystem::path&)> make;
  const char* code;  // empty: restores
};

std::function<void(const std::filesystem::path&)> made(std::string before, std::string after = "") {
  return [=](const std::filesystem::path& path) { write_candidate(path, before, after); };
}

const Candidate kCandidates[] = {
    {"UTF-16le text", made("PRAGMA encoding='UTF-16le';"), "INCOMPATIBLE_DATABASE"},
    {"UTF-16be text", made("PRAGMA encoding='UTF-16be';"), "INCOMPATIBLE_DATABASE"},
    {"a REAL purchase price", made("", "UPDATE products SET purchase_price=1.5;"), "INVALID_BACKUP"},
    {"a TEXT expected quantity",
     made("",
          "INSERT INTO inventories(id,reference,warehouse_id,date,snapshot_sequence,operator_id) "
          "VALUES('i1','INV-2026-000001','w1','2026-01-02',0,'cand-admin');"
          "INSERT INTO inventory_lines(inventory_id,product_id,expected) VALUES('i1','p1','beaucoup');"),
     "INVALID_BACKUP"},
    {"a BLOB product name", made("", "UPDATE products SET name=x'5669';"), "INVALID_BACKUP"},
    {"1024-byte pages", made("PRAGMA page_size=1024;"), ""},
    {"65536-byte pages", made("PRAGMA page_size=65536;"), ""},
    {"a copy of a file with a write-ahead log",
     [](const auto& p) {
       write_candidate(p, "", "");
       auto connection = open_raw(p);
       exec_or_die(connection, "PRAGMA journal_mode=WAL;");
     },
     ""},
    {"a copy of a file in use, with its write-ahead log", write_copy_in_use, ""},
};

// The temporary folder is `folder` for the life of the object.
class TemporaryFolderAt {
 public:
  explicit TemporaryFolderAt(const std::filesystem::path& folder) {
    if (const char* value = std::getenv("TMPDIR")) before_ = value;
    std::filesystem::create_directories(folder);
    ::setenv("TMPDIR", folder.c_str(), 1);
  }
  ~TemporaryFolderAt() {
    if (before_) {
      ::setenv("TMPDIR", before_->c_str(), 1);
    } else {
      ::unsetenv("TMPDIR");
    }
  }

 private:
  std::optional<std::string> before_;
};

using BackupCandidates = BackupTest;

TEST_F(BackupCandidates, AreRestoredOrRefusedWithoutWritingBesideThem) {
  // Where the candidates are copied to be read, and must be gone from after.
  const auto temporary = root.file("tmp");
  const TemporaryFolderAt private_copies(temporary);
  for (const auto& c : kCandidates) {
    SCOPED_TRACE(c.what);
    const auto folder = outside / c.what;
    std::filesystem::create_directories(folder);
    const auto path = folder / "candidate.db";
    c.make(path);
    const auto names = file_names(folder);
    ASSERT_EQ(names.front(), "candidate.db");
    std::vector<std::string> bytes;
    for (const auto& name : names) bytes.push_back(read_file_bytes(folder / name));
    const auto units = live_number("SELECT count(*) FROM units");
    const auto audit = live_number("SELECT count(*) FROM audit_logs");

    EXPECT_EQ(error_of("backup.inspect", path), c.code);
    EXPECT_EQ(error_of("backup.restore", path), c.code);
    ASSERT_EQ(file_names(folder), names);
    EXPECT_TRUE(std::filesystem::is_empty(temporary));
    for (std::size_t i = 0; i < names.size(); ++i) EXPECT_EQ(read_file_bytes(folder / names[i]), bytes[i]) << names[i];
    EXPECT_EQ(live_number("PRAGMA page_size"), 4096);

    if (std::string(c.code).empty()) {
      EXPECT_EQ(live_number("SELECT rowid FROM movements WHERE id='m1'"), 41);
      EXPECT_EQ(live_number("SELECT quantity FROM balances WHERE product_id='p1'"), 5);
      EXPECT_EQ(live_number("SELECT count(*) FROM audit_logs WHERE action='BACKUP_RESTORED'"), 1);
      EXPECT_TRUE(call("auth.login", {{"username", "candidat"}, {"password", kCandidatePassword}}, std::nullopt));
      // Back to this test's own content and administrator for the next case.
      state.reset();
      std::filesystem::remove_all(data);
      SetUp();
    } else {
      EXPECT_EQ(live_number("SELECT count(*) FROM units"), units);
      EXPECT_EQ(live_number("SELECT count(*) FROM audit_logs"), audit);
      EXPECT_TRUE(call("auth.me", Json::object(), token));
      EXPECT_FALSE(sign_in().empty());
    }
  }
}

std::uintmax_t in_pages(std::uintmax_t bytes) { return (bytes + 4095) / 4096 * 4096; }

TEST_F(BackupCandidates, ATemporaryFolderWithoutRoomIsAStorageFault) {
  const auto candidate = outside / "in use.db";
  write_copy_in_use(candidate);
  const std::uintmax_t copies =
      in_pages(std::filesystem::file_size(candidate)) + in_pages(std::filesystem::file_size(candidate.string() + "-wal"));
  struct Room {
    const char* what;
    std::uintmax_t bytes;
  };
  const Room rooms[] = {
      {"no room for the copy", 4096},
      // SQLite's index of the log takes 32 KiB beside them.
      {"room for the copy and its log only", copies + 8192},
  };
  const auto temporary = root.file("small tmp");
  const TemporaryFolderAt private_copies(temporary);
  for (const Room& room : rooms) {
    SCOPED_TRACE(room.what);
    auto mounted = depot::testing::ProcessMount::small_file_system(temporary, room.bytes);
    if (!mounted) GTEST_SKIP() << "cannot mount a small file system here: " << mounted.error();
    const auto audit = live_number("SELECT count(*) FROM audit_logs");
    EXPECT_EQ(error_of("backup.inspect", candidate), "STORAGE_ERROR");
    EXPECT_EQ(error_of("backup.restore", candidate), "STORAGE_ERROR");
    EXPECT_TRUE(std::filesystem::is_empty(temporary));
    EXPECT_EQ(live_number("SELECT count(*) FROM audit_logs"), audit);
  }
  EXPECT_EQ(error_of("backup.inspect", candidate), "") << "a good backup, given room";
}

}  // namespace
}  // namespace depot::database::testing
