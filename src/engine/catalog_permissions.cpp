/*
 * Checks a role's permission array in two passes, all names first and then the view dependencies,
 * before returning it as JSON text.
 */
#include "engine/catalog_permissions.hpp"

#include <algorithm>
#include <string_view>

#include "engine/permissions.hpp"
#include "lib/request_command.hpp"

namespace depot {

namespace {

bool contains(const Json& names, std::string_view name) {
  // Callers have already made sure every item is a string.
  return std::ranges::any_of(names, [&](const Json& item) { return item.get_ref<const std::string&>() == name; });
}

}  // namespace

Result<std::string> read_role_permissions(const Json& value) {
  if (!value.is_array() || !std::ranges::all_of(value, [](const Json& item) { return item.is_string(); }))
    return fail("INVALID_INPUT");
  for (const Json& item : value) {
    if (!is_permission_name(item.get_ref<const std::string&>())) return fail("INVALID_PERMISSION");
  }
  for (const Json& item : value) {
    const auto& name = item.get_ref<const std::string&>();
    // "stock.edit" requires "stock.view". A name with no dot, such as "x", yields "x.view", and a
    // view name requires only itself, which the array already holds.
    const std::string view = name.substr(0, name.find('.')) + ".view";
    if (is_permission_name(view) && !contains(value, view)) return fail("PERMISSION_DEPENDENCY");
  }
  return dump_json(value);
}

}  // namespace depot
