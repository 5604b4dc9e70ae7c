/*
 * Tests session lifetimes and permission loading through the engine fixture. Each test signs in
 * the administrator at a known time, then moves the fixture's clock relative to that moment and
 * calls auth.me, whose error text stays empty while the session holds. Together the cases fix
 * three limits: an idle limit of 1800 seconds after the last use, an absolute limit of 43200
 * seconds after sign-in, and a tolerance of 300 seconds for a clock set back. An expired session
 * is removed from the state's map, not merely refused.
 */
#include <gtest/gtest.h>

#include <limits>

#include "engine/permissions.hpp"
#include "engine/sessions.hpp"
#include "engine_fixture.hpp"

namespace depot::testing {
namespace {

class Sessions : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    set_up_admin();
    signed_in_at = now;
    token = sign_in("admin", kAdminPassword);
  }
  // Each successful call also refreshes the session, so the idle limit is measured from the
  // previous call's time, not from sign-in.
  std::string me_at(std::int64_t seconds_after_sign_in) {
    now = signed_in_at + seconds_after_sign_in;
    return error_of("auth.me", Json::object(), token);
  }
  std::int64_t signed_in_at = 0;
  std::string token;
};

TEST_F(Sessions, IdleLimit) {
  EXPECT_EQ(me_at(1800), "");
  // 3601 seconds after sign-in is 1801 seconds after the previous use at 1800, one past the idle
  // limit.
  EXPECT_EQ(me_at(1800 + 1801), "UNAUTHORIZED");
  EXPECT_FALSE(state->sessions.contains(token));
  // The session was deleted, so even an offset that passed before is refused now.
  EXPECT_EQ(me_at(1800), "UNAUTHORIZED");  // removed, not merely refused
}

TEST_F(Sessions, AbsoluteLimit) {
  // Using the session every 1800 seconds keeps it fresh enough for the idle limit up to 43200
  // seconds after sign-in; one second more ends it anyway.
  for (std::int64_t at = 1800; at <= 43200; at += 1800) ASSERT_EQ(me_at(at), "") << at;
  EXPECT_EQ(me_at(43201), "UNAUTHORIZED");
  EXPECT_FALSE(state->sessions.contains(token));
}

TEST_F(Sessions, ClockSetBack) {
  EXPECT_EQ(me_at(-300), "");
  EXPECT_EQ(me_at(-301), "UNAUTHORIZED");
  EXPECT_FALSE(state->sessions.contains(token));
}

TEST_F(Sessions, ExtremeClockValuesEndTheSessionWithoutOverflow) {
  // Subtracting the sign-in time from the lowest or highest int64 would overflow, and both
  // extremes must simply end the session.
  now = std::numeric_limits<std::int64_t>::min();
  EXPECT_EQ(error_of("auth.me", Json::object(), token), "UNAUTHORIZED");
  token = sign_in("admin", kAdminPassword);  // signed in at the earliest time
  now = std::numeric_limits<std::int64_t>::max();
  EXPECT_EQ(error_of("auth.me", Json::object(), token), "UNAUTHORIZED");
}

TEST_F(Sessions, RefusedRequestsStillRefreshTheSession) {
  add_role("clerk", "Clerk", R"(["stock.view"])");
  add_user("clerk-user", "clerk", "clerk");
  const std::string clerk = sign_in("clerk", "motdepasse-user");
  now = signed_in_at + 1000;
  EXPECT_EQ(error_of("backup.create", {{"path", "/tmp/x.db"}}, clerk), "FORBIDDEN");
  // This is 2800 seconds after sign-in but only 1800 after the refused call, so the FORBIDDEN
  // answer counted as use.
  now = signed_in_at + 1000 + 1800;
  EXPECT_EQ(error_of("auth.me", Json::object(), clerk), "");

  // A user who cannot be loaded is refused, yet the session stays and is refreshed.
  exec("UPDATE roles SET active=0 WHERE id='clerk'");
  now += 1500;
  EXPECT_EQ(error_of("auth.me", Json::object(), clerk), "UNAUTHORIZED");
  // last_seen moved to now even though the user could not be loaded.
  EXPECT_EQ(state->sessions.at(clerk).last_seen, now);
  exec("UPDATE roles SET active=1 WHERE id='clerk'");
  now += 1500;
  EXPECT_EQ(error_of("auth.me", Json::object(), clerk), "");
}

TEST_F(Sessions, NoTokenEmptyOrUnknownTokenIsUnauthorized) {
  for (const std::optional<std::string>& candidate :
       {std::optional<std::string>(), std::optional<std::string>(""), std::optional<std::string>("nope")}) {
    EXPECT_EQ(error_of("auth.me", Json::object(), candidate), "UNAUTHORIZED");
  }
  // Only the admin's session exists; the failed lookups added none.
  EXPECT_EQ(state->sessions.size(), 1u);
}

TEST_F(Sessions, AdministratorRoleGetsEveryPermissionWhateverItStores) {
  exec(R"(UPDATE roles SET permissions='["audit.view","audit.view"]' WHERE id='admin')");
  auto me = call("auth.me", Json::object(), token);
  ASSERT_TRUE(me);
  Json all = Json::array();
  for (auto name : kPermissionNames) all.push_back(name);
  // Whatever list is stored, the administrator role gets kPermissionNames in their declared order,
  // with no repeats.
  EXPECT_EQ((*me)["permissions"], all);
  EXPECT_EQ(me->begin().key(), "id");  // keys in ascending order: id, name, permissions, role_id, username

  // Only the exact name counts: in another letter case the stored list is
  // used as it stands, order and repeats included.
  exec("UPDATE roles SET name='ADMINISTRATOR' WHERE id='admin'");
  me = call("auth.me", Json::object(), token);
  ASSERT_TRUE(me);
  EXPECT_EQ((*me)["permissions"], (Json{"audit.view", "audit.view"}));

  add_role("lookalike", "Lookalike", R"(["stock.view"])");
  add_user("u2", "lookalike", "lookalike");
  // An unreadable list refuses the sign-in without counting a failure.
  exec("UPDATE roles SET permissions='{\"a\":1}' WHERE id='lookalike'");
  // The stored permissions are an object rather than a list, so the sign-in is refused with the
  // same code as a wrong password.
  EXPECT_EQ(error_of("auth.login", {{"username", "lookalike"}, {"password", "motdepasse-user"}}),
            "INVALID_CREDENTIALS");
  // No entry appears in login_attempts, so this refusal is not counted against the name.
  EXPECT_FALSE(state->login_attempts.contains("lookalike"));
}

TEST(SessionPruning, KeepsOnlyTheActorUnlessTheySavedThemselves) {
  const SessionMap sessions = {{"t1", {"actor", 0, 0}}, {"t2", {"actor", 0, 0}}, {"t3", {"other", 0, 0}}};
  SessionMap kept = sessions;
  // The actor's two sessions stay and the other user's session goes.
  keep_actor_sessions(kept, "actor", "other");
  EXPECT_EQ(kept.size(), 2u);
  EXPECT_FALSE(kept.contains("t3"));

  SessionMap self = sessions;
  keep_actor_sessions(self, "actor", "actor");
  // When the last two names are the same, no session is kept.
  EXPECT_TRUE(self.empty());

  SessionMap dropped = sessions;
  drop_user_sessions(dropped, "actor");
  // Only the named user's tokens are removed.
  EXPECT_EQ(dropped.size(), 1u);
  EXPECT_TRUE(dropped.contains("t3"));
}

}  // namespace
}  // namespace depot::testing
