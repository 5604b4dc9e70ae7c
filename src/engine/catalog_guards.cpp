/*
 * Runs the archive and role-change guards as queries inside the caller's transaction. The in-use
 * check maps an entity name to the reference query of its kind. The admin check counts active
 * administrators only when the change would take one away.
 */
#include "engine/catalog_guards.hpp"

#include <array>

#include "database/single_row.hpp"
#include "engine/catalog_queries.hpp"

namespace depot {

namespace {

struct InUseRule {
  std::string_view entity;
  database::InUseKind kind;
};

// Users, clients and suppliers are never in use: documents that name a
// partner keep their reference to an archived one.
constexpr std::array<InUseRule, 5> kInUseRules{{
    {"units", database::InUseKind::unit},
    {"categories", database::InUseKind::category},
    {"roles", database::InUseKind::role},
    {"warehouses", database::InUseKind::warehouse},
    {"products", database::InUseKind::product},
}};

}  // namespace

Result<void> ensure_not_in_use(database::Connection& connection, std::string_view entity, std::string_view id) {
  for (const InUseRule& rule : kInUseRules) {
    if (rule.entity != entity) continue;
    // The first rule with that entity decides. Names with no rule pass through to the final
    // return.
    if (DEPOT_TRY(mapped(database::query_reference_in_use(connection, rule.kind, id)))) return fail("REFERENCE_IN_USE");
    return {};
  }
  return {};
}

Result<void> ensure_admin_remains(database::Connection& connection, std::string_view user_id,
                                  std::optional<std::string_view> new_role_id, bool new_active) {
  const auto current_role = DEPOT_TRY(mapped(database::query_active_user_role(connection, user_id)));
  // A missing, inactive or non-admin user cannot reduce the administrator count.
  if (!current_role || *current_role != "admin") return {};
  const bool loses_role = new_role_id.has_value() && *new_role_id != "admin";
  if (new_active && !loses_role) return {};
  const auto admins = DEPOT_TRY(
      mapped(database::query_count(connection, "SELECT count(*) FROM users WHERE role_id='admin' AND active=1", {})));
  // The count includes this user, so 1 means they are the only active administrator.
  if (admins <= 1) return fail("LAST_ADMIN");
  return {};
}

}  // namespace depot
