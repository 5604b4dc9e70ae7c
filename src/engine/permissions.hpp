#pragma once
#include <array>
#include <string_view>

namespace depot {

// Every permission of the system, in the order in which the Administrator
// role receives them. A role stores a JSON list of these names.
inline constexpr std::array<std::string_view, 28> kPermissionNames = {
    "products.import",    "products.export", "reports.export",   "stock.reverse",   "products.view",
    "products.manage",    "categories.view", "categories.manage", "units.view",     "units.manage",
    "suppliers.view",     "suppliers.manage", "clients.view",     "clients.manage", "warehouses.view",
    "warehouses.manage",  "stock.view",      "stock.entry",      "stock.exit",      "stock.transfer",
    "stock.inventory",    "stock.adjust",    "reports.view",     "users.manage",    "roles.manage",
    "settings.manage",    "backup.manage",   "audit.view",
};

bool is_permission_name(std::string_view name);

}  // namespace depot
