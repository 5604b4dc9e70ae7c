#include "engine/handler_table.hpp"

namespace depot {

std::span<const HandlerEntry> inventory_handlers() { return {}; }

}  // namespace depot
