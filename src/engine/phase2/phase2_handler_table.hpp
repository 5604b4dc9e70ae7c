#pragma once
// The handlers of the second dispatcher, registered per area. Each area owns
// one list function (in its own file) and adds one line per operation to it;
// the dispatcher searches every list, and a name that none of them lists
// answers UNKNOWN_OPERATION. Handlers share the first dispatcher's signature:
// only the user's id is used (audit actor, operator of written documents).
#include <span>

#include "engine/handler_table.hpp"

namespace depot {

std::span<const HandlerEntry> company_handlers();       // company.get, company.save
std::span<const HandlerEntry> report_handlers();        // commercial.stock, .ledger, .report, .export, products.export
std::span<const HandlerEntry> document_handlers();      // commercial.documents, .document, .reverse
std::span<const HandlerEntry> product_tool_handlers();  // products.search, .lookup, .bulk, .detail, warehouses.detail
std::span<const HandlerEntry> backup_inspect_handlers();  // backup.inspect
std::span<const HandlerEntry> product_import_handlers();  // products.preview, .import, .template

}  // namespace depot
