#pragma once
// The guards that every path to an archive or a role change runs inside its
// write transaction: catalogue saving and archiving, the bulk product change
// and the imports.
#include <optional>
#include <string_view>

#include "database/sqlite.hpp"
#include "lib/result.hpp"

namespace depot {

// REFERENCE_IN_USE when active records or stock still depend on the record:
// a unit or category of an active product, a role of an active user, a
// warehouse or product with a non-zero balance. Users, clients, suppliers and
// any other name are never in use.
Result<void> ensure_not_in_use(database::Connection& connection, std::string_view entity, std::string_view id);

// LAST_ADMIN when the change would leave no active user of the built-in role
// `admin`: the user is an active administrator, loses the role or becomes
// inactive, and is the only one. `new_role_id` is empty when the role stays.
Result<void> ensure_admin_remains(database::Connection& connection, std::string_view user_id,
                                  std::optional<std::string_view> new_role_id, bool new_active);

}  // namespace depot
