/*
 * Maps the catalogue request names, products.delete among them, to their handlers. The table is
 * static, so the returned span stays valid.
 */
#include <array>

#include "engine/catalog_operations.hpp"
#include "engine/handler_table.hpp"
#include "engine/product_delete/product_delete.hpp"

namespace depot {

std::span<const HandlerEntry> catalog_handlers() {
  static constexpr std::array<HandlerEntry, 4> kHandlers{{
      {"catalog.list", catalog_list},
      {"catalog.save", catalog_save},
      {"catalog.delete", catalog_delete},
      {"products.delete", delete_product},
  }};
  return kHandlers;
}

}  // namespace depot
