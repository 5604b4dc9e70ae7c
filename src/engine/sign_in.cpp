/*
 * Handles the first run, sign-in, sign-out and the current-user check. auth_login turns the user
 * name into a throttle key, refuses while that key is blocked, verifies the password and counts
 * failures in AppState::login_attempts. On success it clears that count and adds a session to
 * AppState::sessions. auth_setup creates the first user inside an immediate transaction, and
 * auth_me delegates to authorize.
 */
#include "engine/sign_in.hpp"

#include <unicode/ucasemap.h>

#include <memory>

#include "database/single_row.hpp"
#include "engine/helpers.hpp"
#include "engine/password.hpp"
#include "engine/sessions.hpp"
#include "engine/storage_error.hpp"

namespace depot {

namespace {

// Verified against when no user matches, so that the reply time of a sign-in
// does not tell which user names exist. Same cost as a stored hash; no
// known password matches it (a hash of random bytes) and the result is discarded.
constexpr const char* kDummyPasswordHash =
    "$argon2id$v=19$m=19456,t=2,p=1$DiQyplZeVTyk13oFMVplqw$L2GM50Ivx8sWGcQbyurpghJms7Hth8gJNwvspzZoYKk";

Result<bool> any_user_exists(database::Connection& connection) {
  auto exists = database::query_exists(connection, "SELECT EXISTS(SELECT 1 FROM users)", {});
  if (!exists) return storage_failure(exists.error());
  return *exists;
}

bool is_throttled(const AppState& state, const std::string& key, std::int64_t now) {
  auto found = state.login_attempts.find(key);
  // Blocked only after five failures and while the last one is under 60 s old; the 128-bit
  // difference keeps a far-off clock from overflowing.
  return found != state.login_attempts.end() && found->second.failures >= kLoginFailuresBeforeBlock &&
         static_cast<__int128>(now) - found->second.last_failure < kLoginFailureWindowSeconds;
}

void count_failure(AppState& state, const std::string& key, std::int64_t now) {
  auto [entry, inserted] = state.login_attempts.try_emplace(key);
  LoginAttempts& attempts = entry->second;
  // A failure 60 s or more after the previous one starts a new count at 1.
  const bool follows_previous =
      !inserted && static_cast<__int128>(now) - attempts.last_failure < kLoginFailureWindowSeconds;
  // The count stops at UINT32_MAX instead of wrapping to zero.
  attempts.failures = follows_previous && attempts.failures < UINT32_MAX ? attempts.failures + 1 : 1;
  attempts.last_failure = now;
}

}  // namespace

std::string login_throttle_key(std::string_view username) {
  UErrorCode status = U_ZERO_ERROR;
  // "" is ICU's root locale: no language-specific rules, whatever LANG says.
  std::unique_ptr<UCaseMap, decltype(&ucasemap_close)> map(ucasemap_open("", 0, &status), &ucasemap_close);
  if (U_FAILURE(status)) return std::string(username);
  const auto length = static_cast<int32_t>(username.size());
  // Lower case can take more bytes than the input, so three bytes per input byte plus one are
  // offered first.
  std::string lower(username.size() * 3 + 1, '\0');
  int32_t written = ucasemap_utf8ToLower(map.get(), lower.data(), static_cast<int32_t>(lower.size()), username.data(),
                                         length, &status);
  // When that is still too small, ICU reports the needed length in written, and the mapping is
  // redone into a buffer of that length plus one.
  if (status == U_BUFFER_OVERFLOW_ERROR) {
    status = U_ZERO_ERROR;
    lower.assign(static_cast<std::size_t>(written) + 1, '\0');
    written = ucasemap_utf8ToLower(map.get(), lower.data(), static_cast<int32_t>(lower.size()), username.data(),
                                   length, &status);
  }
  // On any ICU failure the name is used unchanged as the key.
  if (U_FAILURE(status)) return std::string(username);
  lower.resize(static_cast<std::size_t>(written));
  return lower;
}

EngineResult app_info(AppState& state) {
  const bool initialized = DEPOT_TRY(any_user_exists(state.connection));
  return Json{{"initialized", initialized},
              {"name", "Korvel Depot One"},
              {"productId", "KORVEL_DEPOT_ONE"},
              {"version", "1.0.0"}};
}

EngineResult auth_setup(AppState& state, const Json& args) {
  auto& connection = state.connection;
  // The immediate transaction takes the write lock before the existence check, so two setups
  // cannot both see an empty users table.
  auto transaction = database::Transaction::begin(connection, database::TransactionMode::immediate);
  if (!transaction) return storage_failure(transaction.error());
  // Setup works only once: any existing user makes it fail.
  if (DEPOT_TRY(any_user_exists(connection))) return fail("ALREADY_INITIALIZED");

  const std::string username = DEPOT_TRY(required_string(args, "username"));
  const std::string name = DEPOT_TRY(required_string(args, "name"));
  const std::string password = DEPOT_TRY(required_string(args, "password"));
  const std::string password_hash = DEPOT_TRY(hash_password(password));
  const std::string id = DEPOT_TRY(new_id());

  auto insert = connection.cached("INSERT INTO users VALUES(?1,?2,?3,?4,'admin',1)");
  if (!insert) return storage_failure(insert.error());
  if (auto bound = (*insert)->bind_all({id, username, name, password_hash}); !bound) return storage_failure(bound.error());
  if (auto done = (*insert)->run(); !done) return storage_failure(done.error());
  DEPOT_TRY_VOID(write_audit(connection, id, "ADMIN_CREATED", id));
  if (auto committed = transaction->commit(); !committed) return storage_failure(committed.error());
  return Json{{"ok", true}};
}

EngineResult auth_login(AppState& state, const Json& args) {
  const std::string username = DEPOT_TRY(required_string(args, "username"));
  const std::string password = DEPOT_TRY(required_string(args, "password"));
  const std::int64_t now = state.now();
  const std::string key = login_throttle_key(username);
  // Checked before any database lookup or password work.
  if (is_throttled(state, key, now)) return fail("LOGIN_THROTTLED");

  auto found = database::query_login_credentials(state.connection, username);
  if (!found) return storage_failure(found.error());
  const auto& credentials = *found;
  bool verified = false;
  // When no user matches, the dummy hash is verified instead, so the reply takes about as long;
  // its result is ignored and the attempt still fails.
  if (credentials) {
    verified = verify_password(credentials->password_hash, password);
  } else {
    (void)verify_password(kDummyPasswordHash, password);
  }

  if (!verified) {
    count_failure(state, key, now);
    DEPOT_TRY_VOID(write_audit(state.connection, "", "LOGIN_FAILED", ""));
    return fail("INVALID_CREDENTIALS");
  }

  auto user = load_session_user(state.connection, credentials->id);
  // A user whose profile cannot be loaded is refused like a wrong password, without a failure
  // being counted.
  if (!user) return fail("INVALID_CREDENTIALS");
  state.login_attempts.erase(key);
  const std::string token = DEPOT_TRY(new_id());
  DEPOT_TRY_VOID(write_audit(state.connection, user->id, "LOGIN_SUCCEEDED", user->id));
  // The session is added only after the audit row is written, so a failed audit write leaves no
  // session behind.
  state.sessions.insert_or_assign(token, Session{user->id, now, now});
  return Json{{"token", token}, {"user", session_user_json(*user)}};
}

EngineResult auth_logout(AppState& state, const std::optional<std::string>& token) {
  // Sign-out without a token, or with an unknown one, still replies ok.
  if (!token) return Json{{"ok", true}};
  auto found = state.sessions.find(*token);
  if (found == state.sessions.end()) return Json{{"ok", true}};
  // Copied before the erase, which invalidates the entry it is read from.
  const std::string user_id = found->second.user_id;
  state.sessions.erase(found);
  DEPOT_TRY_VOID(write_audit(state.connection, user_id, "LOGOUT", user_id));
  return Json{{"ok", true}};
}

EngineResult auth_me(AppState& state, const std::optional<std::string>& token) {
  const SessionUser user = DEPOT_TRY(authorize(state, token, std::nullopt));
  return session_user_json(user);
}

}  // namespace depot
