/*
 * Registers company.get and company.save on the state's connection. Saving passes the session
 * user's id so that the change is audited under that actor; reading ignores both user and
 * arguments.
 */
#include <vector>

#include "engine/phase2/company_profile.hpp"
#include "engine/phase2/phase2_handler_table.hpp"

namespace depot {

namespace {

EngineResult company_get(AppState& state, const SessionUser&, const Json&) { return get_company(state.connection); }

EngineResult company_save(AppState& state, const SessionUser& user, const Json& args) {
  return save_company(state.connection, user.id, args);
}

}  // namespace

// company.get, company.save: one line each, {"name", handler}.
std::span<const HandlerEntry> company_handlers() {
  static const std::vector<HandlerEntry> handlers{
      {"company.get", company_get},
      {"company.save", company_save},
  };
  return handlers;
}

}  // namespace depot
