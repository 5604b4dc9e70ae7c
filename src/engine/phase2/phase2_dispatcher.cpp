#include "engine/phase2/phase2_dispatcher.hpp"

#include <algorithm>

#include "engine/master_import/master_import.hpp"
#include "engine/phase2/phase2_handler_table.hpp"

namespace depot {

namespace {

// Names are compared byte for byte: "Company.get" or "company.get " match
// nothing.
const HandlerEntry* find_phase2_handler(std::string_view operation) {
  for (auto table : {company_handlers(), report_handlers(), document_handlers(), product_tool_handlers(),
                     backup_inspect_handlers(), product_import_handlers()}) {
    auto found = std::ranges::find(table, operation, &HandlerEntry::operation);
    if (found != table.end()) return &*found;
  }
  return nullptr;
}

}  // namespace

Result<Reply> dispatch_phase2_operation(AppState& state, const SessionUser& user, std::string_view operation,
                                        Json args) {
  // The master-data import names are tried first, even when one of them
  // looks like a table name.
  if (parse_master_operation(operation)) return dispatch_master_import(state, user, operation, args);
  const HandlerEntry* handler = find_phase2_handler(operation);
  if (handler == nullptr) return fail("UNKNOWN_OPERATION");
  return run_handler(*handler, state, user, args);
}

}  // namespace depot
