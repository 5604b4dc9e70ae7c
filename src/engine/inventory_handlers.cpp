/*
 * Maps the five inventory operation names to their handler functions and hands the table out as a
 * read-only span.
 */
#include <array>

#include "engine/handler_table.hpp"
#include "engine/inventory.hpp"

namespace depot {

namespace {

// The table is constexpr at namespace scope, so the span returned below refers to storage that
// lives for the whole program.
constexpr std::array<HandlerEntry, 5> kHandlers{{
    {"inventory.create", inventory_create},
    {"inventory.count", inventory_count},
    {"inventory.validate", inventory_validate},
    {"inventory.list", inventory_list},
    {"inventory.lines", inventory_lines},
}};

}  // namespace

std::span<const HandlerEntry> inventory_handlers() { return kHandlers; }

}  // namespace depot
