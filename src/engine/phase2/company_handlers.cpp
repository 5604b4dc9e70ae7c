#include <vector>

#include "engine/phase2/phase2_handler_table.hpp"

namespace depot {

// company.get, company.save: one line each, {"name", handler}.
std::span<const HandlerEntry> company_handlers() {
  static const std::vector<HandlerEntry> handlers{
  };
  return handlers;
}

}  // namespace depot
