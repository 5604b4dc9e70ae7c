/*
 * Tests backup.create: what the copied file holds, which target paths it refuses, how it validates
 * the path argument and who may call it. A refused call must leave no file behind and no
 * BACKUP_CREATED audit row. The path checks also apply to backup.inspect and backup.restore. Each
 * test starts from BackupTest's live database, with the administrator signed in and an empty
 * outside folder.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>

#include "backup_fixture.hpp"
#include "database/validate_database.hpp"
#include "engine/password.hpp"

namespace depot::database::testing {
namespace {

using Backups = BackupTest;

TEST_F(Backups, CopyHoldsTheLiveRowsButNotItsOwnAuditEntry) {
  ASSERT_TRUE(state->connection.exec("INSERT INTO units(id,code,name) VALUES('u1','T-KG','Unité de test')"));
  const auto path = make_backup();

  // The audit entry for the backup is written to the live file after the copy is taken, so the
  // copy holds zero such rows.
  EXPECT_EQ(live_number("SELECT count(*) FROM audit_logs WHERE action='BACKUP_CREATED'"), 1);
  auto copy = Connection::open(path.string(), SQLITE_OPEN_READONLY);
  ASSERT_TRUE(copy);
  EXPECT_TRUE(validate_database(*copy));
  EXPECT_EQ(number(*copy, "SELECT count(*) FROM units WHERE id='u1'"), 1);
  // The only user in the copy is the administrator created in SetUp.
  EXPECT_EQ(number(*copy, "SELECT count(*) FROM users"), 1);
  EXPECT_EQ(number(*copy, "SELECT schema_version FROM product_identity"), 2);
  EXPECT_EQ(number(*copy, "SELECT count(*) FROM audit_logs WHERE action='BACKUP_CREATED'"), 0);
  // A stand-alone file: no write-ahead-log mark, so reading it later from a
  // read-only folder needs no side files.
  copy->close();
  // Bytes 18 and 19 of an SQLite header are the write and read format versions. The value 1 marks
  // a rollback journal, while 2 would mark WAL.
  const std::string header = read_file_bytes(path).substr(18, 2);
  EXPECT_EQ(header, std::string("\x01\x01", 2));
  // Only the backup is left; no temporary or side files remain next to it.
  EXPECT_EQ(file_names(outside), std::vector<std::string>{"backup.db"});
}

TEST_F(Backups, RefusedPathsLeaveNoFileAndNoAuditEntry) {
  std::filesystem::create_directories(data / "below");
  std::filesystem::create_directories(outside / "folder");
  write_file_bytes(outside / "existing.db", "keep me");
  std::filesystem::create_symlink(data, outside / "link-to-data");
  std::filesystem::create_symlink(outside / "nowhere.db", outside / "dangling.db");
  struct Case {
    const char* what;
    std::filesystem::path path;
  };
  // The targets are refused for several reasons: they resolve into the data folder, including
  // through a symlink; they would overwrite something; they are relative; or their parent folder
  // is missing or not a folder.
  const Case cases[] = {
      {"in the data folder", data / "copy.db"},
      {"below the data folder", data / "below" / "copy.db"},
      {"through a link into the data folder", outside / "link-to-data" / "copy.db"},
      {"over the live file", data / "stock.db"},
      {"over an existing file", outside / "existing.db"},
      {"over a folder", outside / "folder"},
      {"over a dangling link", outside / "dangling.db"},
      {"bare file name", "copy.db"},
      {"missing parent folder", outside / "missing" / "copy.db"},
      {"parent is a file", outside / "existing.db" / "copy.db"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(error_of("backup.create", c.path), "INVALID_PATH") << c.what;
  }
  EXPECT_EQ(read_file_bytes(outside / "existing.db"), "keep me");
  EXPECT_FALSE(std::filesystem::exists(data / "copy.db"));
  EXPECT_FALSE(std::filesystem::exists(data / "below" / "copy.db"));
  // Writing through the dangling link would have created its target, so this checks that the link
  // was not followed.
  EXPECT_FALSE(std::filesystem::exists(outside / "nowhere.db"));
  EXPECT_EQ(live_number("SELECT count(*) FROM audit_logs WHERE action='BACKUP_CREATED'"), 0);
}

TEST_F(Backups, SiblingFolderWhoseNameExtendsTheDataFolderIsOutside) {
  const auto sibling = root.file("data-old");
  std::filesystem::create_directories(sibling);
  // The data folder is compared by path components rather than by text prefix. So data-old counts
  // as outside data and the backup succeeds.
  EXPECT_EQ(error_of("backup.create", sibling / "copy.db"), "");
  EXPECT_TRUE(std::filesystem::is_regular_file(sibling / "copy.db"));
}

TEST_F(Backups, PathArgumentIsARequiredText) {
  // The refused values are: not a string, empty, blank, containing a control character, or 2001
  // characters long.
  const Json bad_paths[] = {nullptr, 42, "", "   ", "/tmp/a\tb.db", std::string(2001, 'a')};
  for (const auto& operation : {"backup.create", "backup.inspect", "backup.restore"}) {
    for (const auto& path : bad_paths) {
      auto result = call(operation, {{"path", path}}, token);
      ASSERT_FALSE(result) << operation << " " << path.dump();
      EXPECT_EQ(result.error(), "INVALID_INPUT") << operation << " " << path.dump();
    }
    auto missing = call(operation, Json::object(), token);
    EXPECT_EQ(missing.error(), "INVALID_INPUT") << operation;
  }
  // Refused arguments must not create anything in the outside folder.
  EXPECT_EQ(file_names(outside), std::vector<std::string>{});
}

TEST_F(Backups, NeedBackupManage) {
  ASSERT_TRUE(state->connection.exec(
      "INSERT INTO roles(id,name,permissions) VALUES('clerk','Magasinier','[\"stock.view\"]');"));
  auto hash = hash_password("motdepasse-clerk");
  ASSERT_TRUE(hash);
  auto insert = state->connection.cached("INSERT INTO users VALUES('clerk-1','clerk','Clerk',?1,'clerk',1)");
  ASSERT_TRUE(insert && (*insert)->bind_all({*hash}) && (*insert)->run());
  auto clerk = call("auth.login", {{"username", "clerk"}, {"password", "motdepasse-clerk"}}, std::nullopt);
  ASSERT_TRUE(clerk) << clerk.error();
  const std::string clerk_token = (*clerk)["token"];
  const Json args = {{"path", (outside / "copy.db").string()}};
  for (const auto& operation : {"backup.create", "backup.inspect", "backup.restore"}) {
    // A signed-in user without the permission gets FORBIDDEN, while a call with no token at all
    // gets UNAUTHORIZED.
    EXPECT_EQ(call(operation, args, clerk_token).error(), "FORBIDDEN") << operation;
    EXPECT_EQ(call(operation, args, std::nullopt).error(), "UNAUTHORIZED") << operation;
  }
  EXPECT_FALSE(std::filesystem::exists(outside / "copy.db"));
}

}  // namespace
}  // namespace depot::database::testing
