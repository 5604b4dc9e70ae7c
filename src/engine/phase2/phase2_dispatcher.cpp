#include "engine/phase2/phase2_dispatcher.hpp"

#include <algorithm>
#include <array>

#include "engine/phase2/phase2_handler_table.hpp"

namespace depot {

namespace {

// "<entity>.<action>" for the four master-data lists and their three import
// actions. These names go to the master-data import before the table is
// searched, even when one of them looks like a table name.
bool is_master_import_operation(std::string_view operation) {
  constexpr std::array<std::string_view, 4> kEntities{"clients", "suppliers", "categories", "warehouses"};
  constexpr std::array<std::string_view, 3> kActions{"import", "preview", "template"};
  const auto dot = operation.find('.');
  if (dot == std::string_view::npos) return false;
  return std::ranges::find(kEntities, operation.substr(0, dot)) != kEntities.end() &&
         std::ranges::find(kActions, operation.substr(dot + 1)) != kActions.end();
}

// Names are compared byte for byte: "Company.get" or "company.get " match
// nothing.
OperationHandler find_phase2_handler(std::string_view operation) {
  for (auto table : {company_handlers(), report_handlers(), document_handlers(), product_tool_handlers(),
                     backup_inspect_handlers(), product_import_handlers()}) {
    auto found = std::ranges::find(table, operation, &HandlerEntry::operation);
    if (found != table.end()) return found->handler;
  }
  return nullptr;
}

}  // namespace

EngineResult dispatch_phase2_operation(AppState& state, const SessionUser& user, std::string_view operation,
                                       Json args) {
  // The master-data import is not built yet: its names answer as unknown.
  if (is_master_import_operation(operation)) return fail("UNKNOWN_OPERATION");
  OperationHandler handler = find_phase2_handler(operation);
  if (handler == nullptr) return fail("UNKNOWN_OPERATION");
  return handler(state, user, args);
}

}  // namespace depot
