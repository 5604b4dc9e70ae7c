#include "engine/handler_table.hpp"

namespace depot {

std::span<const HandlerEntry> catalog_handlers() { return {}; }

}  // namespace depot
