#pragma once
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <unordered_map>

#include "database/sqlite.hpp"

namespace depot {

// UTC Unix time in seconds. The engine asks this function, never the system
// clock directly, so tests and the driver can set the time.
using Clock = std::function<std::int64_t()>;
std::int64_t system_clock_seconds();

struct Session {
  std::string user_id;
  std::int64_t created_at = 0;
  std::int64_t last_seen = 0;
};

struct LoginAttempts {
  std::uint32_t failures = 0;
  std::int64_t last_failure = 0;
};

// Everything the back end keeps between two requests. One per process, used
// only under the mutex of SharedAppState.
struct AppState {
  std::filesystem::path data_dir;
  database::Connection connection;
  std::unordered_map<std::string, Session> sessions;                // token -> session
  std::unordered_map<std::string, LoginAttempts> login_attempts;    // lower-cased user name
  Clock clock = system_clock_seconds;

  std::int64_t now() const { return clock(); }
};

}  // namespace depot
