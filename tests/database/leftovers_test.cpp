// The removal of what a killed process left: only entries with the exact
// name, type and owner the program gives its leftovers, only when old
// enough (a candidate's private folder whatever its age) and, for a private
// folder or a backup temporary, only once no process holds it, never through
// a link, and in a leftover folder only the program's own files.
#include "database/leftovers.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "database/backup_temporary.hpp"
#include "database/private_folder.hpp"

namespace depot::database {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Lower-case id used wherever a test needs a leftover name the removal accepts; the upper-case
// form is among the names that stay.
constexpr std::string_view kId = "3f2a9c4e-8b1d-4e7a-9c3b-5d6e7f8a9b0c";

// Each test gets its own fresh folder under the system temporary folder. `at` is the folder being
// cleaned, and `root` also holds targets outside it that must survive.
class Leftovers : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the trailing XXXXXX in place, so it needs the writable buffer of a
    // std::string rather than a literal.
    std::string pattern = (fs::temp_directory_path() / "depot-leftover-unit-XXXXXX").string();
    // mkdtemp returns null when it cannot create the folder, and the assertion then stops the test
    // before any path is used.
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    root = pattern;
    at = root / "folder";
    fs::create_directories(at);
  }
  // Removing `root` clears both the cleaned folder and the outside targets.
  void TearDown() override { fs::remove_all(root); }

  // Moves the last-write time back by `by`; the removal judges age by this time, so 61min counts
  // as old and 59min as fresh against a 1h limit.
  static void age(const fs::path& path, std::chrono::seconds by) {
    fs::last_write_time(path, fs::file_time_type::clock::now() - by);
  }
  // The default age of 2h is past the 1h limit of remove_all_kinds, so a file goes unless its
  // name, type, owner or holder keeps it.
  static fs::path file(const fs::path& path, std::chrono::seconds old = 2h) {
    std::ofstream(path) << "x";
    age(path, old);
    return path;
  }
  // A folder holding `files`, the folder itself last changed `old` ago.
  static fs::path folder(const fs::path& path, const std::vector<std::string>& files, std::chrono::seconds old = 2h) {
    fs::create_directories(path);
    for (const auto& name : files) file(path / name);
    // Aged after the files are made, because creating each file would otherwise reset the folder's
    // own time to now.
    age(path, old);
    return path;
  }

  // Every leftover kind at once, treating anything changed more than 1h ago as old.
  static void remove_all_kinds(const fs::path& in) {
    remove_leftovers(in,
                     {Leftover::export_temporary, Leftover::backup_temporary, Leftover::candidate_folder,
                      Leftover::document_folder},
                     1h);
  }

  fs::path root;
  fs::path at;
};

std::string named(std::string_view prefix, std::string_view middle, std::string_view suffix = "") {
  return std::string(prefix) + std::string(middle) + std::string(suffix);
}

TEST_F(Leftovers, OnlyTheProgramsOwnOldEntriesGo) {
  // Lies in `root`, outside the cleaned folder, so that a link to it can show the removal never
  // follows links.
  const fs::path outside = folder(root / "outside", {"candidate.db"});
  struct Case {
    const char* label;
    fs::path entry;
    bool goes;
  };
  // Each entry is created while the array is built, with whether it should go. A fresh candidate
  // folder (1s) still goes because no process holds it, whereas a fresh export temporary (30min)
  // stays.
  const Case cases[] = {
      {"export temporary", file(at / named(".korvel-export-", kId, ".tmp")), true},
      {"backup temporary", file(at / named(".korvel-backup-", "0b1c2d3e-4f50-4617-a829-3a4b5c6d7e8f", ".tmp")), true},
      {"candidate folder with its files",
       folder(at / "korvel-candidate-Ab3dE9", {"candidate.db", "candidate.db-wal", "candidate.db-journal",
                                               "candidate.db-shm"}),
       true},
      {"empty document folder", folder(at / named("document-", kId), {}), true},
      {"document folder with its PDF", folder(at / named("document-", "c0ffee00-1111-4222-b333-444455556666"),
                                              {"document.pdf"}),
       true},
      {"fresh export temporary", file(at / named(".korvel-export-", "aaaaaaaa-bbbb-4ccc-8ddd-eeeeeeeeeeee", ".tmp"), 30min),
       false},
      {"fresh candidate folder whose process is gone", folder(at / "korvel-candidate-Zz9yY8", {"candidate.db"}, 1s),
       true},
      {"upper-case id", file(at / named(".korvel-export-", "3F2A9C4E-8B1D-4E7A-9C3B-5D6E7F8A9B0C", ".tmp")), false},
      {"id of another version", file(at / named(".korvel-export-", "3f2a9c4e-8b1d-1e7a-9c3b-5d6e7f8a9b0c", ".tmp")), false},
      {"no id", file(at / ".korvel-export-report.tmp"), false},
      {"other suffix", file(at / named(".korvel-export-", kId, ".tmp.bak")), false},
      {"without the point", file(at / named("korvel-export-", kId, ".tmp")), false},
      {"short candidate suffix", folder(at / "korvel-candidate-Ab3dE", {"candidate.db"}), false},
      {"document folder of no id", folder(at / "document-notes", {"document.pdf"}), false},
      {"a folder named like a temporary file", folder(at / named(".korvel-backup-", "a1b2c3d4-e5f6-4a7b-8c9d-0e1f2a3b4c5d", ".tmp"), {}), false},
      {"a file named like a job folder", file(at / named("document-", "d1d2d3d4-e5e6-4f7f-a8a9-b0b1b2b3b4b5")), false},
  };
  // Links with a leftover's name, to an old file and to an old folder: the
  // links stay, and so does what they lead to.
  const fs::path linked_file = file(root / "linked.tmp");
  // Both links carry valid leftover names, so only their being links keeps them and their targets.
  fs::create_symlink(linked_file, at / named(".korvel-export-", "e1e2e3e4-f5f6-4a7b-9c9d-e0e1e2e3e4e5", ".tmp"));
  fs::create_symlink(outside, at / "korvel-candidate-L1nkEd");

  remove_all_kinds(at);

  // symlink_status looks at the entry itself without following a link, so a removed entry reads as
  // gone and a kept link as present.
  for (const Case& c : cases) EXPECT_EQ(fs::exists(fs::symlink_status(c.entry)), !c.goes) << c.label;
  EXPECT_TRUE(fs::is_symlink(at / named(".korvel-export-", "e1e2e3e4-f5f6-4a7b-9c9d-e0e1e2e3e4e5", ".tmp")));
  EXPECT_TRUE(fs::exists(linked_file));
  EXPECT_TRUE(fs::is_symlink(at / "korvel-candidate-L1nkEd"));
  EXPECT_TRUE(fs::exists(outside / "candidate.db"));
}

TEST_F(Leftovers, ACandidateFolderInUseStaysWhateverItsAge) {
  fs::path used;
  {
    // The folder is held through this scope, so even aged to 2h it must survive the removal; at
    // the end of the scope its owner deletes it.
    auto in_use = PrivateFolder::make(at);
    ASSERT_TRUE(in_use) << in_use.error();
    used = in_use->path();
    std::ofstream(used / "candidate.db") << "x";
    age(used, 2h);
    remove_all_kinds(at);
    EXPECT_TRUE(fs::exists(used / "candidate.db"));
  }
  EXPECT_FALSE(fs::exists(used)) << "removed by its owner";
}

TEST_F(Leftovers, ABackupTemporaryBeingWrittenStaysAndAnAbandonedOneGoesAtOnce) {
  const fs::path abandoned = file(at / named(".korvel-backup-", kId, ".tmp"), 1s);
  fs::path written;
  {
    auto in_use = BackupTemporary::create(at);
    ASSERT_TRUE(in_use) << in_use.error();
    written = in_use->path();
    age(written, 2h);
    // A 0s limit makes every unheld backup temporary old enough, so only being held keeps
    // `written`.
    remove_leftovers(at, {Leftover::backup_temporary}, 0s);
    EXPECT_TRUE(fs::exists(written)) << "held by its writer";
    EXPECT_FALSE(fs::exists(abandoned));
  }
  EXPECT_FALSE(fs::exists(written)) << "removed by its owner";
}

TEST_F(Leftovers, ALeftoverFolderLosesOnlyTheProgramsOwnFiles) {
  const fs::path candidate = folder(at / "korvel-candidate-Ab3dE9", {"candidate.db", "notes.txt"});
  // A folder carrying a file's name is not one of the program's files, so it stays along with the
  // unknown notes.txt.
  fs::create_directories(candidate / "candidate.db-wal");  // not a file the program makes
  age(candidate, 2h);
  remove_all_kinds(at);
  EXPECT_FALSE(fs::exists(candidate / "candidate.db"));
  EXPECT_TRUE(fs::exists(candidate / "notes.txt"));
  EXPECT_TRUE(fs::is_directory(candidate / "candidate.db-wal"));
}

TEST_F(Leftovers, AnotherUsersLeftoversStay) {
  const fs::path theirs = file(at / named(".korvel-export-", kId, ".tmp"));
  // Giving the file to the next user id fails without root rights, and then the test is skipped
  // rather than failed.
  if (::chown(theirs.c_str(), ::geteuid() + 1, static_cast<gid_t>(-1)) != 0)
    GTEST_SKIP() << "only root can give a file to another user";
  remove_all_kinds(at);
  EXPECT_TRUE(fs::exists(theirs));
}

TEST_F(Leftovers, BeforeAWriteOnlyOldTemporaryFilesGo) {
  // 61min and 59min sit just either side of the 1h limit this removal applies.
  const fs::path old_export = file(at / named(".korvel-export-", kId, ".tmp"), 61min);
  const fs::path recent_backup = file(at / named(".korvel-backup-", kId, ".tmp"), 59min);
  const fs::path job_folder = folder(at / named("document-", kId), {}, 2h);
  remove_stale_temporary_files(at);
  EXPECT_FALSE(fs::exists(old_export));
  EXPECT_TRUE(fs::exists(recent_backup));
  EXPECT_TRUE(fs::exists(job_folder));  // a chosen folder holds no job folder of ours
}

}  // namespace
}  // namespace depot::database
