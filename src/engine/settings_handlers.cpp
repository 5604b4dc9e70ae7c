/*
 * Maps the settings, audit, stock listing and report operation names to their handlers. Handlers
 * that return JSON text sit in the third slot with the second left null, and two names share
 * stock_snapshot.
 */
#include <array>

#include "engine/handler_table.hpp"
#include "engine/settings_operations.hpp"

namespace depot {

namespace {

constexpr std::array<HandlerEntry, 8> kHandlers{{
    {"settings.get", settings_get},
    {"settings.save", settings_save},
    {"audit.list", audit_list},
    {"reports.stock", nullptr, stock_snapshot},
    {"stock.snapshot", nullptr, stock_snapshot},
    {"stock.movements", nullptr, stock_movements},
    {"reports.csv", nullptr, reports_csv},
    {"reports.export", reports_export},
}};

}  // namespace

std::span<const HandlerEntry> settings_handlers() { return kHandlers; }

}  // namespace depot
