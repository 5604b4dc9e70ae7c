/*
 * Checks session tokens against their time limits, loads the signed-in user and their permissions,
 * and removes sessions from the shared map. authorize ties these together: it looks the token up,
 * drops a lapsed session, refreshes last_seen, and only then loads the user and tests the
 * permission. Time differences are taken in 128-bit arithmetic, so no pair of 64-bit clock values
 * can overflow them.
 */
#include "engine/sessions.hpp"

#include <algorithm>

#include "database/single_row.hpp"
#include "engine/permissions.hpp"
#include "engine/storage_error.hpp"

namespace depot {

namespace {

// Exact differences: an injected clock may stand anywhere in the 64-bit range.
__int128 seconds_between(std::int64_t later, std::int64_t earlier) {
  return static_cast<__int128>(later) - static_cast<__int128>(earlier);
}

// A session lapses when it has been idle more than 1800 s, is older than 43200 s, or was created
// more than 300 s after now because the clock went back. Example: created_at 1000 and now 699 is
// 301 s back, so it has lapsed; now 700 has not.
bool has_lapsed(const Session& session, std::int64_t now) {
  return seconds_between(now, session.last_seen) > kSessionIdleSeconds ||
         seconds_between(now, session.created_at) > kSessionLifetimeSeconds ||
         seconds_between(session.created_at, now) > kSessionClockBackSeconds;
}

Result<std::vector<std::string>> parse_permission_list(const std::string& text) {
  // Parsing without exceptions: malformed text comes back discarded and is reported as
  // STORAGE_ERROR, as are a non-array and any non-string element.
  Json list = Json::parse(text, nullptr, false);
  if (list.is_discarded() || !list.is_array()) return fail("STORAGE_ERROR");
  std::vector<std::string> names;
  names.reserve(list.size());
  for (const auto& name : list) {
    if (!name.is_string()) return fail("STORAGE_ERROR");
    names.push_back(name.get<std::string>());
  }
  return names;
}

template <class Predicate>
void erase_sessions(SessionMap& sessions, Predicate&& remove) {
  std::erase_if(sessions, [&](const auto& entry) { return remove(entry.second); });
}

}  // namespace

Result<SessionUser> load_session_user(database::Connection& connection, std::string_view user_id) {
  auto profile = database::query_user_profile(connection, user_id);
  if (!profile) return storage_failure(profile.error());
  // A query failure is mapped from the database error; a missing user row is a plain
  // STORAGE_ERROR.
  if (!*profile) return fail("STORAGE_ERROR");
  auto& found = **profile;
  SessionUser user{std::string(user_id), std::move(found.name), std::move(found.username), std::move(found.role_id), {}};
  if (found.role_name == "Administrator") {
    user.permissions.assign(kPermissionNames.begin(), kPermissionNames.end());
  } else {
    user.permissions = DEPOT_TRY(parse_permission_list(found.permissions));
  }
  return user;
}

Result<SessionUser> authorize(AppState& state, const std::optional<std::string>& token,
                              std::optional<std::string_view> permission) {
  const std::int64_t now = state.now();
  if (!token) return fail("UNAUTHORIZED");
  auto found = state.sessions.find(*token);
  if (found == state.sessions.end()) return fail("UNAUTHORIZED");
  if (has_lapsed(found->second, now)) {
    state.sessions.erase(found);
    return fail("UNAUTHORIZED");
  }
  // Refreshed before the user is loaded, so a refusal below still counts as activity.
  found->second.last_seen = now;

  auto user = load_session_user(state.connection, found->second.user_id);
  if (!user) return fail("UNAUTHORIZED");
  if (permission && std::ranges::find(user->permissions, *permission) == user->permissions.end())
    return fail("FORBIDDEN");
  return user;
}

bool session_is_live(const AppState& state, const std::string& token) {
  const auto found = state.sessions.find(token);
  return found != state.sessions.end() && !has_lapsed(found->second, state.now());
}

Json session_user_json(const SessionUser& user) {
  return Json{{"id", user.id},
              {"name", user.name},
              {"permissions", user.permissions},
              {"role_id", user.role_id},
              {"username", user.username}};
}

void keep_actor_sessions(SessionMap& sessions, std::string_view actor_id, std::string_view record_id) {
  const bool actor_saved_self = actor_id == record_id;
  // Removes every other user's sessions, and the actor's own as well when the actor and the record
  // are the same id.
  erase_sessions(sessions, [&](const Session& session) { return session.user_id != actor_id || actor_saved_self; });
}

void drop_user_sessions(SessionMap& sessions, std::string_view user_id) {
  erase_sessions(sessions, [&](const Session& session) { return session.user_id == user_id; });
}

}  // namespace depot
