#pragma once
// The catalogue operations as the dispatcher calls them, after it has checked
// the session and the permission of the entity.
#include "engine/session_user.hpp"
#include "lib/app_state.hpp"
#include "lib/result.hpp"

namespace depot {

// Every row of one entity's table, archived ones included, ordered by name.
EngineResult catalog_list(AppState& state, const SessionUser& user, const Json& args);

// Creates or replaces one record; replies {"id": id}.
EngineResult catalog_save(AppState& state, const SessionUser& user, const Json& args);

// Archives one record (active 0); replies {"ok": true}.
EngineResult catalog_delete(AppState& state, const SessionUser& user, const Json& args);

}  // namespace depot
