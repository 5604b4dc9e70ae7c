#pragma once
// The second dispatcher: commercial views, reports, exports, the company
// profile, product tools, imports and backup inspection. Its caller has
// already checked the session and the permission.
#include <string_view>

#include "engine/session_user.hpp"
#include "lib/app_state.hpp"
#include "lib/result.hpp"

namespace depot {

Result<Reply> dispatch_phase2_operation(AppState& state, const SessionUser& user, std::string_view operation,
                                        Json args);

}  // namespace depot
