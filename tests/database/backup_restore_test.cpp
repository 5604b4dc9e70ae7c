/*
 * Tests restoring a backup through backup.restore. A successful restore replaces the live content
 * and keeps a pre-restore safety copy in the data folder. It also records the restore as done by
 * the acting administrator and ends every session, while the sign-in throttle is kept. A version-1
 * file restores as schema version 2, and its own file is never written. Every refusal, by
 * inspection or by restore, leaves the live rows, the audit log, the sessions and the number of
 * safety copies unchanged.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <regex>

#include "backup_fixture.hpp"
#include "database/single_row.hpp"
#include "database/validate_database.hpp"
#include "engine/password.hpp"

namespace depot::database::testing {
namespace {

class BackupRestore : public BackupTest {
 protected:
  // Collects each data-folder entry whose name begins with pre-restore-. Any such name that is not
  // pre-restore-, a lowercase version-4 UUID and .db fails the test. Callers count the result.
  std::vector<std::filesystem::path> safety_copies() {
    static const std::regex name("pre-restore-[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}\\.db");
    std::vector<std::filesystem::path> found;
    for (const auto& file : file_names(data)) {
      if (file.starts_with("pre-restore-")) {
        EXPECT_TRUE(std::regex_match(file, name)) << file;
        found.push_back(data / file);
      }
    }
    return found;
  }

  // A file as an earlier version-1 build made it, with one active administrator.
  std::filesystem::path version1_backup(const std::string& extra_sql = "") {
    const auto path = outside / "ancien.db";
    make_version1_file(path);
    auto connection = open_raw(path);
    auto hash = hash_password("motdepasse-ancien");
    EXPECT_TRUE(hash);
    // Anything in extra_sql runs right after the administrator row. This lets a caller plant rows
    // that pass the file checks but break migration, as the refusal table does with a settings
    // row.
    exec_or_die(connection, "INSERT INTO users VALUES('v1-admin','ancien','Ancien','" + *hash + "','admin',1);" +
                                extra_sql);
    return path;
  }

  // Formats the newest audit row by rowid as "ACTION by actor", for example "BACKUP_RESTORED by "
  // plus the id. Gives an empty string, after failing the check, when no row is read.
  std::string last_audit_action() {
    auto row = query_single_row<std::string, std::string>(
        state->connection, "SELECT action,actor_id FROM audit_logs ORDER BY rowid DESC LIMIT 1", {});
    EXPECT_TRUE(row && *row);
    return row && *row ? std::get<0>(**row) + " by " + std::get<1>(**row) : std::string();
  }

  // Gives an empty string when auth.me fails. Callers read it before a restore, since the restore
  // ends this token's session.
  std::string admin_id() {
    auto me = call("auth.me", Json::object(), token);
    return me ? (*me)["id"].get<std::string>() : std::string();
  }
};

TEST_F(BackupRestore, ReplacesTheLiveContentKeepsASafetyCopyAndEndsEverySession) {
  const auto backup = make_backup();
  const std::string actor = admin_id();
  // Written after the backup was made. The restore must drop it from the live file, but the safety
  // copy must still hold it.
  ASSERT_TRUE(state->connection.exec("INSERT INTO units(id,code,name) VALUES('late','T-LATE','Après la sauvegarde')"));
  // A second session, to show that the restore ends every session and not only the caller's.
  const std::string other_token = sign_in();
  // A failed sign-in leaves an entry for intrus in login_attempts, which the restore must keep.
  ASSERT_EQ(call("auth.login", {{"username", "intrus"}, {"password", "mauvais"}}, std::nullopt).error(),
            "INVALID_CREDENTIALS");

  auto reply = call("backup.restore", {{"path", backup.string()}}, token);
  ASSERT_TRUE(reply) << reply.error();
  EXPECT_EQ(*reply, (Json{{"ok", true}, {"reauthenticate", true}}));

  // The live content is the backup's, plus the restore's own entry.
  EXPECT_EQ(live_number("SELECT count(*) FROM units WHERE id='late'"), 0);
  // The backup file holds no BACKUP_CREATED row, so after the restore the live log holds none.
  EXPECT_EQ(live_number("SELECT count(*) FROM audit_logs WHERE action='BACKUP_CREATED'"), 0);
  EXPECT_EQ(last_audit_action(), "BACKUP_RESTORED by " + actor);
  EXPECT_TRUE(validate_database(state->connection));
  // The same connection goes on serving, still with its write-ahead log.
  auto journal = query_single_row<std::string>(state->connection, "PRAGMA journal_mode", {});
  ASSERT_TRUE(journal && *journal);
  EXPECT_EQ(std::get<0>(**journal), "wal");
  // A write after the restore shows the connection is still writable, not only readable.
  EXPECT_TRUE(state->connection.exec("INSERT INTO units(id,code,name) VALUES('next','T-NEXT','Après la restauration')"));

  // Every session ends; the sign-in throttle is left alone.
  EXPECT_TRUE(state->sessions.empty());
  EXPECT_EQ(call("auth.me", Json::object(), token).error(), "UNAUTHORIZED");
  EXPECT_EQ(call("auth.me", Json::object(), other_token).error(), "UNAUTHORIZED");
  EXPECT_TRUE(state->login_attempts.contains("intrus"));
  EXPECT_FALSE(sign_in().empty());

  // The safety copy holds the content as it was just before the restore.
  const auto copies = safety_copies();
  ASSERT_EQ(copies.size(), 1u);
  // Opened read-only, so checking the copy cannot change it.
  auto safety = Connection::open(copies[0].string(), SQLITE_OPEN_READONLY);
  ASSERT_TRUE(safety);
  EXPECT_TRUE(validate_database(*safety));
  EXPECT_EQ(number(*safety, "SELECT count(*) FROM units WHERE id='late'"), 1);
}

TEST_F(BackupRestore, VersionOneBackupRestoresAsVersionTwo) {
  const auto backup = version1_backup();
  EXPECT_EQ(error_of("backup.inspect", backup), "");
  EXPECT_EQ(error_of("backup.restore", backup), "");
  // The restored content is migrated to version 2 in the live database.
  EXPECT_EQ(live_number("SELECT schema_version FROM product_identity"), 2);
  EXPECT_EQ(live_number("SELECT count(*) FROM users"), 1);
  EXPECT_TRUE(call("auth.login", {{"username", "ancien"}, {"password", "motdepasse-ancien"}}, std::nullopt));
  // The candidate itself is only read.
  auto candidate = open_raw(backup);
  // Still version 1, so the migration ran on a private copy and not on the candidate.
  EXPECT_EQ(number(candidate, "SELECT schema_version FROM product_identity"), 1);
}

TEST_F(BackupRestore, RefusalsLeaveTheLiveDatabaseAndSessionsAsTheyWere) {
  const auto good = make_backup();
  // This first restore leaves one safety copy, which the first case then offers as a candidate.
  ASSERT_EQ(error_of("backup.restore", good), "");
  // The restore ended the session, so a fresh token is needed for the checks below.
  token = sign_in();
  ASSERT_EQ(safety_copies().size(), 1u);
  const auto safety_copy = safety_copies()[0];

  const auto archived = outside / "archived.db";
  std::filesystem::copy_file(good, archived);
  {
    // Every user of this copy is made inactive.
    auto connection = open_raw(archived);
    exec_or_die(connection, "UPDATE users SET active=0");
  }
  // A live row that is in no backup; every refusal must keep it.
  ASSERT_TRUE(state->connection.exec("INSERT INTO units(id,code,name) VALUES('kept','T-KEPT','Gardée')"));
  const auto audit = live_number("SELECT count(*) FROM audit_logs");

  struct Case {
    const char* what;
    std::filesystem::path path;
    const char* code;
    // Stays 1 in every row, because no refusal makes a safety copy.
    std::size_t safety_copies_after;
  };
  const Case cases[] = {
      {"a safety copy in place", safety_copy, "INVALID_PATH", 1},
      {"a missing file", outside / "missing.db", "INVALID_PATH", 1},
      {"only admin archived", archived, "INVALID_BACKUP", 1},
      // Passes the checks of the file, then fails while its private copy is
      // brought to the current schema, which the checks do before any
      // safety copy is made, as inspection does.
      {"a migration that fails", version1_backup("INSERT INTO settings VALUES('ice','x');"), "STORAGE_ERROR", 1},
  };
  // Both operations must give the same code for each case.
  for (const auto& c : cases) {
    EXPECT_EQ(error_of("backup.inspect", c.path), c.code) << c.what;
    EXPECT_EQ(error_of("backup.restore", c.path), c.code) << c.what;
    EXPECT_EQ(safety_copies().size(), c.safety_copies_after) << c.what;
    EXPECT_EQ(live_number("SELECT count(*) FROM units WHERE id='kept'"), 1) << c.what;
    EXPECT_EQ(live_number("SELECT count(*) FROM audit_logs"), audit) << c.what;
    // The token from the re-sign-in still works, so no refusal ends a session.
    EXPECT_TRUE(call("auth.me", Json::object(), token)) << c.what;
  }
}

}  // namespace
}  // namespace depot::database::testing
