/*
 * Checks a name against the fixed permission list by linear search.
 */
#include "engine/permissions.hpp"

#include <algorithm>

namespace depot {

bool is_permission_name(std::string_view name) {
  return std::ranges::find(kPermissionNames, name) != kPermissionNames.end();
}

}  // namespace depot
