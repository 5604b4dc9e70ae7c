/*
 * Lists the three product import operations for the second dispatcher; preview_entry fits
 * preview_product_import, which needs only a connection, to the shared handler signature.
 */
#include <vector>

#include "engine/phase2/phase2_handler_table.hpp"
#include "engine/phase2/product_import.hpp"

namespace depot {

namespace {

EngineResult preview_entry(AppState& state, const SessionUser&, const Json& args) {
  return preview_product_import(state.connection, args);
}

}  // namespace

// products.preview, products.import, products.template: one line each, {"name", handler}.
std::span<const HandlerEntry> product_import_handlers() {
  // Static, so the returned span stays valid after the call.
  static const std::vector<HandlerEntry> handlers{
      {"products.preview", preview_entry},
      {"products.import", apply_product_import},
      {"products.template", product_import_template},
  };
  return handlers;
}

}  // namespace depot
