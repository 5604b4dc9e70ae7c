#include <vector>

#include "engine/phase2/phase2_handler_table.hpp"

namespace depot {

// commercial.stock and the other reports: one line each, {"name", handler}.
std::span<const HandlerEntry> report_handlers() {
  static const std::vector<HandlerEntry> handlers{
  };
  return handlers;
}

}  // namespace depot
