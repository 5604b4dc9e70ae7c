/*
 * Checks first-run set-up, sign-in, the failed-login throttle and logout through the engine
 * fixture's calls. Where an answer alone does not show the effect, it reads the fixture state
 * (connection, login_attempts, now) directly. The set-up and login tests show which inputs are
 * trimmed, which refusals write audit rows, and that no session or counter entry appears where
 * none is expected. The parametrised Throttle suite replays timed attempts by moving the fixture
 * time to each offset, showing when five failures block a name and when the count restarts. Two
 * tests cover how throttle keys are lower-cased.
 */
#include <gtest/gtest.h>

#include <regex>

#include "database/single_row.hpp"
#include "engine/sign_in.hpp"
#include "engine_fixture.hpp"

namespace depot::testing {
namespace {

using SignIn = EngineTest;

TEST_F(SignIn, FirstRunCreatesTheAdministratorOnce) {
  // app.info needs no token and answers initialized false before set-up.
  auto info = call("app.info");
  ASSERT_TRUE(info);
  EXPECT_EQ(*info, (Json{{"initialized", false}, {"name", "Korvel Depot One"}, {"productId", "KORVEL_DEPOT_ONE"},
                         {"version", "1.0.0"}}));

  // Blanks around the username and password are trimmed, so the stored name is admin and
  // motdepasse12 signs in later.
  auto setup = call("auth.setup", {{"username", " admin\n"}, {"name", "Chef"}, {"password", "  motdepasse12 "}});
  ASSERT_TRUE(setup) << setup.error();
  EXPECT_EQ(*setup, (Json{{"ok", true}}));

  auto rows = call("app.info");
  EXPECT_EQ((*rows)["initialized"], true);
  // The outer result and the optional row must both be present.
  auto stored = database::query_single_row<std::string, std::string, std::string, std::string>(
      state->connection, "SELECT id,username,role_id,password_hash FROM users", {});
  ASSERT_TRUE(stored && *stored);
  const auto& [id, username, role_id, password_hash] = **stored;
  EXPECT_EQ(username, "admin");
  EXPECT_EQ(role_id, "admin");
  // The stored value must be an argon2id encoded string with these parameters, not the password
  // itself.
  EXPECT_TRUE(std::regex_match(password_hash,
                               std::regex(R"(\$argon2id\$v=19\$m=19456,t=2,p=1\$[A-Za-z0-9+/]{22}\$[A-Za-z0-9+/]{43})")))
      << password_hash;
  auto audit = database::query_single_row<std::string, std::string>(
      state->connection, "SELECT actor_id,entity_id FROM audit_logs WHERE action='ADMIN_CREATED'", {});
  ASSERT_TRUE(audit && *audit);
  // Both the actor and the entity of ADMIN_CREATED are the new user's id.
  EXPECT_EQ(*audit, std::tuple(id, id));

  // No session is made; a second run is refused before its arguments are read.
  EXPECT_EQ(error_of("auth.me"), "UNAUTHORIZED");
  // Even empty arguments get ALREADY_INITIALIZED, so the initialised check comes before argument
  // validation.
  EXPECT_EQ(error_of("auth.setup", Json::object()), "ALREADY_INITIALIZED");
  EXPECT_EQ(error_of("auth.setup", {{"username", "other"}, {"name", "Other"}, {"password", "motdepasse12"}}),
            "ALREADY_INITIALIZED");
  // Archived users still count as initialised.
  exec("UPDATE users SET active=0");
  EXPECT_EQ((*call("app.info"))["initialized"], true);
  // The password trimmed at set-up is the one that signs in.
  exec("UPDATE users SET active=1");
  EXPECT_FALSE(sign_in("admin", "motdepasse12").empty());
}

TEST_F(SignIn, SetupRefusalsWriteNothing) {
  struct Case {
    Json args;
    std::string error;
  };
  // Each case fails a different check. " 123456789 " is 9 characters once trimmed, and it is
  // refused with the same message as the 1025-character password.
  const Case cases[] = {
      {{{"name", "Chef"}, {"password", "motdepasse12"}}, "INVALID_INPUT"},
      {{{"username", "admin"}, {"password", "motdepasse12"}}, "INVALID_INPUT"},
      {{{"username", "admin"}, {"name", "Chef"}}, "INVALID_INPUT"},
      {{{"username", "admin"}, {"name", "\t"}, {"password", "motdepasse12"}}, "INVALID_INPUT"},
      {{{"username", "admin"}, {"name", "Chef"}, {"password", " 123456789 "}}, "Password must contain at least 10 characters."},
      {{{"username", "admin"}, {"name", "Chef"}, {"password", std::string(1025, 'x')}}, "Password must contain at least 10 characters."},
      {nullptr, "INVALID_INPUT"},
  };
  for (const auto& c : cases) EXPECT_EQ(error_of("auth.setup", c.args), c.error) << c.args.dump();
  // None of the refusals created a user or an audit row.
  EXPECT_EQ((*call("app.info"))["initialized"], false);
  EXPECT_EQ(count_audit("ADMIN_CREATED"), 0);
}

TEST_F(SignIn, LoginAnswersTheSessionUserAndAudits) {
  set_up_admin();
  // The name is trimmed and matched without regard to ASCII letter case, and the password is
  // trimmed as at set-up.
  auto login = call("auth.login", {{"username", "  ADMIN "}, {"password", std::string(" ") + kAdminPassword + "\n"}});
  ASSERT_TRUE(login) << login.error();
  const auto& user = (*login)["user"];
  EXPECT_EQ(user["username"], "admin");
  EXPECT_EQ(user["role_id"], "admin");
  EXPECT_EQ(user["permissions"].size(), 28u);
  const std::string token = (*login)["token"];
  // The token is 36 characters long.
  EXPECT_EQ(token.size(), 36u);
  // auth.me answers the same user object that login returned.
  EXPECT_EQ(*call("auth.me", Json::object(), token), user);
  EXPECT_EQ(count_audit("LOGIN_SUCCEEDED"), 1);

  struct Case {
    Json args;
    std::string error;
  };
  // Missing fields give INVALID_INPUT and are not counted. A wrong password and an unknown name
  // both give INVALID_CREDENTIALS and each writes LOGIN_FAILED, which makes the 2 below.
  const Case cases[] = {
      {{{"username", "admin"}}, "INVALID_INPUT"},
      {{{"password", kAdminPassword}}, "INVALID_INPUT"},
      {{{"username", "admin"}, {"password", "wrong-password"}}, "INVALID_CREDENTIALS"},
      {{{"username", "nobody"}, {"password", kAdminPassword}}, "INVALID_CREDENTIALS"},
  };
  for (const auto& c : cases) EXPECT_EQ(error_of("auth.login", c.args), c.error) << c.args.dump();
  EXPECT_EQ(count_audit("LOGIN_FAILED"), 2);

  // An archived user cannot sign in; an archived role is refused without counting.
  exec("UPDATE users SET active=0");
  EXPECT_EQ(error_of("auth.login", {{"username", "admin"}, {"password", kAdminPassword}}), "INVALID_CREDENTIALS");
  exec("UPDATE users SET active=1; UPDATE roles SET active=0 WHERE id='admin'");
  // Earlier failures left a counter entry. Clearing it lets the emptiness check show that the
  // archived-role refusal adds no entry.
  state->login_attempts.clear();
  EXPECT_EQ(error_of("auth.login", {{"username", "admin"}, {"password", kAdminPassword}}), "INVALID_CREDENTIALS");
  EXPECT_TRUE(state->login_attempts.empty());
}

// One step of a sign-in sequence: seconds since the start, user name,
// whether the password is right, and the expected answer ("" for success).
struct Attempt {
  std::int64_t at;
  std::string username;
  bool right_password;
  std::string expected;
};

// name becomes the test's suffix through the lambda that closes the instantiation.
struct ThrottleCase {
  const char* name;
  std::vector<Attempt> attempts;
};

class Throttle : public EngineTest, public ::testing::WithParamInterface<ThrottleCase> {};

TEST_P(Throttle, FollowsTheFailureChain) {
  set_up_admin();
  // Each attempt runs at this start time plus its at offset in seconds.
  const std::int64_t start = now;
  for (const auto& attempt : GetParam().attempts) {
    now = start + attempt.at;
    const std::string password = attempt.right_password ? kAdminPassword : "wrong-password";
    EXPECT_EQ(error_of("auth.login", {{"username", attempt.username}, {"password", password}}), attempt.expected)
        << "at +" << attempt.at << " as " << attempt.username;
  }
}

// Five wrong passwords at +0 to +4 seconds, each answered INVALID_CREDENTIALS.
std::vector<Attempt> five_failures(const std::string& username) {
  std::vector<Attempt> attempts;
  for (int i = 0; i < 5; ++i) attempts.push_back({i, username, false, "INVALID_CREDENTIALS"});
  return attempts;
}

// The list is taken by value and returned with the extra attempts appended.
std::vector<Attempt> then(std::vector<Attempt> attempts, std::initializer_list<Attempt> more) {
  attempts.insert(attempts.end(), more);
  return attempts;
}

// In the first case the fifth failure is at +4. Attempts at +34 and +63 are refused even with the
// right password, and +64, 60 s after it, succeeds. Failures 59 s apart keep chaining: the fifth
// at +236 blocks +295, and +296 is free. A 60 s gap, from 177 to 237, restarts the count at 1, so
// 237 and 238 reach only 3 and +239 passes. Names are trimmed and case-folded into one counter,
// and throttling an unknown name leaves admin free.
INSTANTIATE_TEST_SUITE_P(
    Cases, Throttle,
    ::testing::Values(
        ThrottleCase{"RightPasswordWhileBlocked",
                     then(five_failures("admin"), {{34, "admin", true, "LOGIN_THROTTLED"},
                                                   {63, "admin", true, "LOGIN_THROTTLED"},
                                                   {64, "admin", true, ""},
                                                   // The counter was cleared by the success.
                                                   {65, "admin", false, "INVALID_CREDENTIALS"},
                                                   {66, "admin", true, ""}})},
        ThrottleCase{"WrongPasswordAfterTheBlockRestartsTheCount",
                     then(five_failures("admin"), {{64, "admin", false, "INVALID_CREDENTIALS"},
                                                   {65, "admin", false, "INVALID_CREDENTIALS"},
                                                   {66, "admin", false, "INVALID_CREDENTIALS"},
                                                   {67, "admin", false, "INVALID_CREDENTIALS"},
                                                   {68, "admin", true, ""}})},
        ThrottleCase{"FailuresFiftyNineSecondsApartChain",
                     {{0, "admin", false, "INVALID_CREDENTIALS"},
                      {59, "admin", false, "INVALID_CREDENTIALS"},
                      {118, "admin", false, "INVALID_CREDENTIALS"},
                      {177, "admin", false, "INVALID_CREDENTIALS"},
                      {236, "admin", false, "INVALID_CREDENTIALS"},
                      {295, "admin", true, "LOGIN_THROTTLED"},
                      {296, "admin", true, ""}}},
        ThrottleCase{"AFailureSixtySecondsLaterStartsAgain",
                     {{0, "admin", false, "INVALID_CREDENTIALS"},
                      {59, "admin", false, "INVALID_CREDENTIALS"},
                      {118, "admin", false, "INVALID_CREDENTIALS"},
                      {177, "admin", false, "INVALID_CREDENTIALS"},
                      {237, "admin", false, "INVALID_CREDENTIALS"},  // 60 s: count back to 1
                      {238, "admin", false, "INVALID_CREDENTIALS"},
                      {239, "admin", true, ""}}},
        ThrottleCase{"LetterCaseSharesOneCounter",
                     {{0, "ADMIN", false, "INVALID_CREDENTIALS"},
                      {1, "admin", false, "INVALID_CREDENTIALS"},
                      {2, "Admin", false, "INVALID_CREDENTIALS"},
                      {3, " aDmIn ", false, "INVALID_CREDENTIALS"},
                      {4, "ADMIN", false, "INVALID_CREDENTIALS"},
                      {5, "admin", true, "LOGIN_THROTTLED"}}},
        ThrottleCase{"UnknownNamesAreCountedAlike",
                     then(five_failures("ghost"), {{10, "GHOST", true, "LOGIN_THROTTLED"},
                                                   {10, "admin", true, ""}})}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SignIn, ThrottledAttemptsWriteNothing) {
  set_up_admin();
  // Five wrong passwords reach the block.
  for (int i = 0; i < 5; ++i) error_of("auth.login", {{"username", "admin"}, {"password", "wrong-password"}});
  EXPECT_EQ(error_of("auth.login", {{"username", "admin"}, {"password", "wrong-password"}}), "LOGIN_THROTTLED");
  // The throttled sixth attempt writes no LOGIN_FAILED and leaves the failure count at 5.
  EXPECT_EQ(count_audit("LOGIN_FAILED"), 5);
  EXPECT_EQ(state->login_attempts.at("admin").failures, 5u);
}

TEST(LoginThrottleKey, LowerCasesWithRootLocaleRules) {
  EXPECT_EQ(login_throttle_key("ADMIN"), "admin");
  EXPECT_EQ(login_throttle_key("\xC3\x89MILE"), "\xC3\xA9mile");  // ÉMILE -> émile
  // Dotted capital I lower-cases by the root rules (i + combining dot), not Turkish ones.
  EXPECT_EQ(login_throttle_key("\xC4\xB0"), "i\xCC\x87");
  EXPECT_EQ(login_throttle_key("I"), "i");
}

TEST_F(SignIn, NonAsciiCaseSharesTheCounterButNotTheUser) {
  add_role("clerk", "Clerk", "[]");
  add_user("emile", "\xC3\xA9mile", "clerk");
  // The counter is keyed by the lower-cased name, but the user lookup does not match this
  // capitalised non-ASCII form, unlike the ASCII "  ADMIN " in the login test.
  EXPECT_EQ(error_of("auth.login", {{"username", "\xC3\x89MILE"}, {"password", "motdepasse-user"}}),
            "INVALID_CREDENTIALS");
  EXPECT_EQ(state->login_attempts.at("\xC3\xA9mile").failures, 1u);
  EXPECT_FALSE(sign_in("\xC3\xA9mile", "motdepasse-user").empty());
  // A successful sign-in removes the name's counter entry.
  EXPECT_FALSE(state->login_attempts.contains("\xC3\xA9mile"));
}

TEST_F(SignIn, LogoutEndsTheSessionOnceAndAlwaysAnswersOk) {
  set_up_admin();
  const std::string token = sign_in("admin", kAdminPassword);
  const Json ok = {{"ok", true}};
  // With no token, with an unknown token and twice with the same token, logout answers ok every
  // time.
  EXPECT_EQ(*call("auth.logout"), ok);
  EXPECT_EQ(*call("auth.logout", Json::object(), "unknown-token"), ok);
  EXPECT_EQ(*call("auth.logout", Json::object(), token), ok);
  EXPECT_EQ(*call("auth.logout", Json::object(), token), ok);
  // Only the logout that ended a live session writes an audit row.
  EXPECT_EQ(count_audit("LOGOUT"), 1);
  EXPECT_EQ(error_of("auth.me", Json::object(), token), "UNAUTHORIZED");
}

}  // namespace
}  // namespace depot::testing
