#pragma once
// Session checks and the signed-in user. Everything here runs under the
// application-state mutex; sessions live only in AppState::sessions.
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "engine/session_user.hpp"
#include "lib/app_state.hpp"
#include "lib/result.hpp"

namespace depot {

inline constexpr std::int64_t kSessionIdleSeconds = 1800;
inline constexpr std::int64_t kSessionLifetimeSeconds = 43200;
inline constexpr std::int64_t kSessionClockBackSeconds = 300;

using SessionMap = std::unordered_map<std::string, Session>;

// The session user of a token, UNAUTHORIZED (no token, unknown or lapsed
// session, user not loadable) or FORBIDDEN (permission not held). A lapsed
// session is removed; any session that passes the time limits gets its
// last_seen refreshed, also when the answer is then a refusal.
Result<SessionUser> authorize(AppState& state, const std::optional<std::string>& token,
                              std::optional<std::string_view> permission);

// The token names a session within its time limits. Changes nothing (a
// lapsed session stays until authorize removes it).
bool session_is_live(const AppState& state, const std::string& token);

// The active user with an active role; the role named exactly "Administrator"
// gets every permission. Fails with a code that callers replace with their own.
Result<SessionUser> load_session_user(database::Connection& connection, std::string_view user_id);

// {id, name, permissions, role_id, username}.
Json session_user_json(const SessionUser& user);

// After a user or role is saved only the acting user stays signed in, and not
// even they when they saved their own user record.
void keep_actor_sessions(SessionMap& sessions, std::string_view actor_id, std::string_view record_id);

// Ends every session of the user (after the user is archived).
void drop_user_sessions(SessionMap& sessions, std::string_view user_id);

}  // namespace depot
