/*
 * Archives one catalogue record inside an immediate transaction. The in-use guard runs first and,
 * for users, the last-administrator guard, then the archive statement and an audit row, all before
 * the commit.
 */
#include "engine/catalog_entities.hpp"
#include "engine/catalog_guards.hpp"
#include "engine/catalog_operations.hpp"
#include "engine/catalog_queries.hpp"
#include "engine/helpers.hpp"
#include "engine/sessions.hpp"

namespace depot {

EngineResult catalog_delete(AppState& state, const SessionUser& user, const Json& args) {
  const std::string entity_name = DEPOT_TRY(required_string(args, "entity"));
  const std::string id = DEPOT_TRY(required_string(args, "id"));
  const CatalogEntity* entity = find_catalog_entity(entity_name);
  if (entity == nullptr) return fail("INVALID_INPUT");
  const bool is_user = entity->name == "users";
  // The built-in administrator role is never archived.
  if (entity->name == "roles" && id == "admin") return fail("RESERVED_ROLE");

  auto& connection = state.connection;
  auto transaction = DEPOT_TRY(begin_immediate(connection));
  DEPOT_TRY_VOID(ensure_not_in_use(connection, entity->name, id));
  // No new role and inactive: a sole active administrator is refused with LAST_ADMIN.
  if (is_user) DEPOT_TRY_VOID(ensure_admin_remains(connection, id, std::nullopt, false));
  // An archived record matches too and is archived again.
  DEPOT_TRY_VOID(execute_statement(connection, std::string(entity->archive_sql), {id}));
  // Zero changed rows means no row has that id.
  if (connection.changes() == 0) return fail("NOT_FOUND");
  DEPOT_TRY_VOID(write_audit(connection, user.id, "CATALOG_ARCHIVED", id));
  DEPOT_TRY_VOID(commit(transaction));

  // Sessions are dropped only after the commit succeeds, so a failed archive leaves them signed
  // in.
  if (is_user) drop_user_sessions(state.sessions, id);
  return Json{{"ok", true}};
}

}  // namespace depot
