#include "engine/handler_table.hpp"

namespace depot {

std::span<const HandlerEntry> stock_handlers() { return {}; }

}  // namespace depot
