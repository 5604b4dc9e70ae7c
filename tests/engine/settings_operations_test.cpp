/*
 * Checks the settings and audit operations through the engine fixture's call helpers, signed in as
 * the administrator that SetUp creates. The settings tests read the company name back through
 * settings.get and count SETTINGS_UPDATED audit rows. This shows that each accepted save writes
 * one audit row and each refusal writes none. The audit test fills audit_logs past the listing's
 * limit. The last test fixes the order in which a request is checked: session first, then
 * permission, then arguments.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine_fixture.hpp"

namespace depot::testing {
namespace {

class SettingsOperations : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    // The administrator must exist before it can sign in, so set_up_admin runs before sign_in.
    set_up_admin();
    // Every test passes this token, so its calls run with the administrator's session and
    // permissions.
    admin = sign_in("admin", kAdminPassword);
  }
  // The stored company name, "<none>" without a company row.
  std::string company() {
    // The company name is read through the operation itself rather than SQL. "<error>" only stands
    // for a failed read, which EXPECT_TRUE has already reported.
    auto rows = call("settings.get", {}, admin);
    EXPECT_TRUE(rows);
    if (!rows) return "<error>";
    for (const auto& row : *rows) {
      if (row["key"] == "company") return row["value"].get<std::string>();
    }
    return "<none>";
  }
  std::string admin;
};

TEST_F(SettingsOperations, SettingsGetAnswersEveryRowByKey) {
  // Byte order puts the capital Z of Zeta before every lower-case key, so Zeta comes first and
  // alpha falls between the seeded keys.
  exec("INSERT INTO settings VALUES('Zeta','upper case sorts first'),('alpha','1')");
  auto rows = call("settings.get", {}, admin);
  ASSERT_TRUE(rows) << rows.error();
  std::vector<std::string> keys;
  for (const auto& row : *rows) {
    // Each row carries exactly the key and value fields, nothing more.
    EXPECT_EQ(row.size(), 2u) << row.dump();
    keys.push_back(row["key"].get<std::string>());
  }
  // Index 4 of this order is currency, which is why its value is read at that position.
  EXPECT_EQ(keys, (std::vector<std::string>{"Zeta", "address", "alpha", "company", "currency", "email", "ice",
                                            "phone", "timezone"}));
  EXPECT_EQ((*rows)[4]["value"], "MAD");
}

TEST_F(SettingsOperations, SettingsSaveStoresTheTrimmedCompanyOrNothing) {
  struct Case {
    const char* what;
    Json args;
    const char* error;
    const char* stored;
  };
  // The cases run in order on one database, so a refused case expects the value left by the last
  // accepted one. The 2000-byte name is the longest accepted and 2001 bytes is refused. A tab
  // inside is refused while a line feed is kept.
  const Case cases[] = {
      {"blanks at both ends are removed", {{"company", "  Korvel SARL \n"}}, "", "Korvel SARL"},
      {"a line feed inside is kept", {{"company", "Korvel\nCasablanca"}}, "", "Korvel\nCasablanca"},
      {"blanks only", {{"company", "   "}}, "INVALID_INPUT", "Korvel\nCasablanca"},
      {"missing", Json::object(), "INVALID_INPUT", "Korvel\nCasablanca"},
      {"not a text", {{"company", 12}}, "INVALID_INPUT", "Korvel\nCasablanca"},
      {"a tab inside", {{"company", "Korvel\tSARL"}}, "INVALID_INPUT", "Korvel\nCasablanca"},
      {"2001 bytes", {{"company", std::string(2001, 'k')}}, "INVALID_INPUT", "Korvel\nCasablanca"},
      {"2000 bytes", {{"company", std::string(2000, 'k')}}, "", ""},
  };
  // This counts the accepted saves; after every case it must equal the number of audit rows.
  std::int64_t saved = 0;
  for (const auto& c : cases) {
    auto answer = call("settings.save", c.args, admin);
    // An accepted answer maps to an empty error, so one comparison covers both outcomes.
    EXPECT_EQ(answer ? std::string() : answer.error(), c.error) << c.what;
    if (answer) {
      EXPECT_EQ(*answer, (Json{{"ok", true}})) << c.what;
      ++saved;
    }
    // The 2000-byte name is too long to write in the table, so its case leaves stored empty and
    // the expected text is built here instead.
    const std::string expected = *c.stored ? std::string(c.stored) : std::string(2000, 'k');
    EXPECT_EQ(company(), expected) << c.what;
    EXPECT_EQ(count_audit("SETTINGS_UPDATED"), saved) << c.what;
  }
}

TEST_F(SettingsOperations, SettingsSaveWithoutACompanyRowSucceedsAndCreatesNone) {
  // Without the company row the save still answers ok and audits, but it updates nothing and
  // inserts no row.
  exec("DELETE FROM settings WHERE key='company'");
  auto answer = call("settings.save", {{"company", "Korvel"}}, admin);
  ASSERT_TRUE(answer) << answer.error();
  EXPECT_EQ(company(), "<none>");
  EXPECT_EQ(count_audit("SETTINGS_UPDATED"), 1);
}

TEST_F(SettingsOperations, SettingsSaveRollsBackWhenItsAuditRowFails) {
  // Only the audit insert fails, so the company stays at its seeded empty value only if the whole
  // save is rolled back.
  exec("CREATE TRIGGER refuse_settings_audit BEFORE INSERT ON audit_logs WHEN NEW.action='SETTINGS_UPDATED' "
       "BEGIN SELECT RAISE(ABORT,'refused'); END");
  EXPECT_NE(error_of("settings.save", {{"company", "Korvel"}}, admin), "");
  EXPECT_EQ(company(), "");
  // The write lock was given back: a later write goes through.
  exec("DROP TRIGGER refuse_settings_audit");
  EXPECT_EQ(error_of("settings.save", {{"company", "Korvel"}}, admin), "");
  EXPECT_EQ(company(), "Korvel");
}

TEST_F(SettingsOperations, AuditListAnswersTheNewest1000ByInsertionOrder) {
  // Two entries exist (ADMIN_CREATED, LOGIN_SUCCEEDED); 999 more make 1001.
  exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<998) "
       "INSERT INTO audit_logs(id,actor_id,action,entity_id) SELECT 'entry-'||i,'',('ACTION_'||i),'' FROM n");
  // The newest insertion carries the oldest time: insertion order wins.
  exec("INSERT INTO audit_logs(id,actor_id,action,entity_id,created_at) VALUES('last','a','LAST','e',"
       "'2000-01-01 00:00:00')");
  auto rows = call("audit.list", {}, admin);
  ASSERT_TRUE(rows) << rows.error();
  // 1001 entries exist, so the 1000-row limit cuts exactly one.
  ASSERT_EQ(rows->size(), 1000u);
  // details was not given at insert and comes back as the text {}.
  EXPECT_EQ((*rows)[0], (Json{{"id", "last"}, {"actor_id", "a"}, {"action", "LAST"}, {"entity_id", "e"},
                              {"details", "{}"}, {"created_at", "2000-01-01 00:00:00"}}));
  EXPECT_EQ((*rows)[1]["action"], "ACTION_998");
  EXPECT_EQ((*rows)[999]["action"], "LOGIN_SUCCEEDED");  // ADMIN_CREATED, the oldest, is left out
}

TEST_F(SettingsOperations, PermissionAndSessionComeBeforeTheArguments) {
  // The clerk holds only stock.view and reports.view. Its last three operations pass, while
  // audit.list, settings.get and reports.csv are forbidden.
  add_role("clerk", "Clerk", R"(["stock.view","reports.view"])");
  add_user("clerk", "clerk", "clerk");
  const std::string clerk = sign_in("clerk", "motdepasse-user");
  struct Case {
    const char* operation;
    Json args;
    std::optional<std::string> token;
    const char* expected;
  };
  // The arguments where given are invalid, so the code shows which check ran first. With no token
  // the answer is UNAUTHORIZED, and the clerk gets FORBIDDEN before its arguments are read. Only
  // the admin reaches INVALID_INPUT.
  const Case cases[] = {
      {"settings.save", {{"company", 5}}, std::nullopt, "UNAUTHORIZED"},
      {"settings.save", {{"company", 5}}, clerk, "FORBIDDEN"},
      {"settings.save", {{"company", 5}}, admin, "INVALID_INPUT"},
      {"reports.export", Json::object(), std::nullopt, "UNAUTHORIZED"},
      {"reports.export", Json::object(), clerk, "FORBIDDEN"},
      {"reports.export", {{"path", "   "}}, admin, "INVALID_INPUT"},
      {"audit.list", Json::object(), clerk, "FORBIDDEN"},
      {"settings.get", Json::object(), clerk, "FORBIDDEN"},
      {"reports.csv", Json::object(), clerk, "FORBIDDEN"},
      {"reports.stock", Json::object(), clerk, ""},
      {"stock.snapshot", Json::object(), clerk, ""},
      {"stock.movements", Json::object(), clerk, ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(error_of(c.operation, c.args, c.token), c.expected) << c.operation << " " << c.args.dump();
  }
  // No case saved anything: the company name is still empty.
  EXPECT_EQ(company(), "");
}

}  // namespace
}  // namespace depot::testing
