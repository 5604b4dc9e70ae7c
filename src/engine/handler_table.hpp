#pragma once
// The handlers of the dispatcher's own operations, registered per area. The
// dispatcher checks the session and the permission (and reads the arguments
// it validates itself) before it calls a handler found here; a name that has
// a permission but no registered handler answers UNKNOWN_OPERATION.
#include <span>
#include <string_view>

#include "engine/session_user.hpp"
#include "lib/app_state.hpp"
#include "lib/result.hpp"

namespace depot {

using OperationHandler = EngineResult (*)(AppState& state, const SessionUser& user, const Json& args);
using TextHandler = Result<JsonText> (*)(AppState& state, const SessionUser& user, const Json& args);

// One of the two is set: most operations answer a JSON value; the whole
// listings and the exports write their reply as JSON text.
struct HandlerEntry {
  std::string_view operation;
  OperationHandler handler = nullptr;
  TextHandler text_handler = nullptr;
};

// Runs the entry's handler.
inline Result<Reply> run_handler(const HandlerEntry& entry, AppState& state, const SessionUser& user,
                                 const Json& args) {
  if (entry.text_handler != nullptr) return entry.text_handler(state, user, args);
  return entry.handler(state, user, args);
}

std::span<const HandlerEntry> catalog_handlers();    // catalog.list, catalog.save, catalog.delete, products.delete
std::span<const HandlerEntry> stock_handlers();      // stock.post
std::span<const HandlerEntry> inventory_handlers();  // inventory.create, .count, .validate, .list, .lines
std::span<const HandlerEntry> settings_handlers();   // settings.*, audit.list, reports.stock/.csv/.export, stock.snapshot/.movements
std::span<const HandlerEntry> backup_handlers();     // backup.create, backup.restore
std::span<const HandlerEntry> dashboard_handlers();  // dashboard

}  // namespace depot
