/*
 * Lists the report operations by name in one function-local static vector, built on the first call
 * and returned as a span over it.
 */
#include <vector>

#include "document_output/print_operation.hpp"
#include "engine/phase2/phase2_handler_table.hpp"
#include "engine/phase2/report_operations.hpp"
#include "engine/phase2/stock_report.hpp"

namespace depot {

namespace {

EngineResult commercial_stock(AppState& state, const SessionUser&, const Json& args) {
  return stock_report(state.connection, args, false);
}

}  // namespace

// commercial.stock and the other reports: one line each, {"name", handler}.
std::span<const HandlerEntry> report_handlers() {
  // The two export entries leave the second slot null and give a third function, one that returns
  // JSON text instead of a plain result.
  static const std::vector<HandlerEntry> handlers{
      {"commercial.stock", commercial_stock},
      {"commercial.print", print_document_html},
      {"commercial.ledger", ledger_operation},
      {"commercial.report", report_operation},
      {"commercial.export", nullptr, export_report_operation},
      {"products.export", nullptr, export_products_operation},
  };
  return handlers;
}

}  // namespace depot
