#pragma once
// The operations that need no permission: first run, sign-in and sign-out.
#include <optional>
#include <string>

#include "lib/app_state.hpp"
#include "lib/result.hpp"

namespace depot {

inline constexpr std::uint32_t kLoginFailuresBeforeBlock = 5;
inline constexpr std::int64_t kLoginFailureWindowSeconds = 60;

EngineResult app_info(AppState& state);
EngineResult auth_setup(AppState& state, const Json& args);
EngineResult auth_login(AppState& state, const Json& args);
EngineResult auth_logout(AppState& state, const std::optional<std::string>& token);
EngineResult auth_me(AppState& state, const std::optional<std::string>& token);

// The throttle key of a user name: its Unicode lower case, independent of
// the process locale.
std::string login_throttle_key(std::string_view username);

}  // namespace depot
