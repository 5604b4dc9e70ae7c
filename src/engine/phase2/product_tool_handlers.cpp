#include <vector>

#include "engine/phase2/phase2_handler_table.hpp"
#include "engine/phase2/products.hpp"

namespace depot {

// products.search, products.lookup, products.bulk, products.detail, warehouses.detail: one line each, {"name", handler}.
std::span<const HandlerEntry> product_tool_handlers() {
  static const std::vector<HandlerEntry> handlers{
      {"products.search", search_products},
      {"products.lookup", lookup_products},
      {"products.bulk", bulk_update_products},
      {"products.detail", product_detail},
      {"warehouses.detail", warehouse_detail},
  };
  return handlers;
}

}  // namespace depot
