/*
 * Tests backup.inspect. It must answer from the given file alone, enforce an inclusive size limit
 * and change nothing. The problem files are built from a good backup made by make_backup and then
 * altered outside the engine. Each case's expected error code shows how a fault is classified:
 * path errors, files that are foreign or not databases, and databases that break this
 * application's rules.
 */
#include <gtest/gtest.h>

#include "backup_fixture.hpp"

namespace depot::database::testing {
namespace {

using BackupInspection = BackupTest;

// Plants a change in a copy of a good backup, as another program could.
std::filesystem::path altered_backup(const std::filesystem::path& good, const std::string& name,
                                     const std::string& sql) {
  // The altered copy is placed next to the good backup, outside the data folder, so that path
  // checks do not cause the refusal.
  const auto path = good.parent_path() / name;
  std::filesystem::copy_file(good, path);
  auto connection = open_raw(path);
  exec_or_die(connection, sql);
  return path;
}

TEST_F(BackupInspection, AnswersByTheFileItIsGiven) {
  const auto good = make_backup();
  std::filesystem::create_directories(outside / "folder");
  write_file_bytes(outside / "notes.txt", "not a database at all, just some text that is long enough.");
  std::filesystem::copy_file(good, data / "inside.db");
  struct Case {
    const char* what;
    std::filesystem::path path;
    const char* code;
  };
  // The cases map to codes in this way: bad locations give INVALID_PATH, files that are not this
  // application's database give INCOMPATIBLE_DATABASE, and rule breaks such as having no active
  // administrator give INVALID_BACKUP.
  const Case cases[] = {
      {"a backup made here", good, ""},
      {"a folder", outside / "folder", "INVALID_BACKUP"},
      {"a missing file", outside / "missing.db", "INVALID_PATH"},
      {"a file in the data folder", data / "inside.db", "INVALID_PATH"},
      {"the live file", data / "stock.db", "INVALID_PATH"},
      {"a text file", outside / "notes.txt", "INCOMPATIBLE_DATABASE"},
      {"only admin archived",
       altered_backup(good, "archived.db", "UPDATE users SET active=0 WHERE role_id='admin'"),
       "INVALID_BACKUP"},
      {"no user at all", altered_backup(good, "empty.db", "DELETE FROM users"), "INVALID_BACKUP"},
      {"another product's table",
       altered_backup(good, "payroll.db", "CREATE TABLE payroll(id INTEGER)"), "INCOMPATIBLE_DATABASE"},
      {"a dropped trigger", altered_backup(good, "trigger.db", "DROP TRIGGER audit_no_delete"),
       "INVALID_BACKUP"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(error_of("backup.inspect", c.path), c.code) << c.what;
  }
}

TEST_F(BackupInspection, SizeLimitIsInclusive) {
  const auto path = make_backup();
  // Bytes past the pages the header counts are never read: the size alone decides.
  std::filesystem::resize_file(path, 536870912);
  EXPECT_EQ(error_of("backup.inspect", path), "");
  std::filesystem::resize_file(path, 536870913);
  EXPECT_EQ(error_of("backup.inspect", path), "INVALID_BACKUP");
}

TEST_F(BackupInspection, WritesNothing) {
  const auto path = make_backup();
  const std::string before = read_file_bytes(path);
  const auto audit = live_number("SELECT count(*) FROM audit_logs");
  EXPECT_EQ(error_of("backup.inspect", path), "");
  // Inspection must leave the file byte for byte unchanged, add no files beside it and add no
  // audit row.
  EXPECT_EQ(read_file_bytes(path), before);
  EXPECT_EQ(file_names(outside), std::vector<std::string>{"backup.db"});
  EXPECT_EQ(live_number("SELECT count(*) FROM audit_logs"), audit);
}

}  // namespace
}  // namespace depot::database::testing
