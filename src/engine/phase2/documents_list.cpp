#include <string>

#include "engine/helpers.hpp"
#include "engine/phase2/documents.hpp"
#include "engine/phase2/list_filters.hpp"
#include "engine/phase2/sql_conditions.hpp"

namespace depot {

EngineResult list_documents(AppState& state, const SessionUser& /*user*/, const Json& args) {
  // Insertion order is the rowid; reversal and inventory documents are listed
  // like any other, the interface filters by kind itself. The page is chosen
  // on the row ids alone, then only its rows get their warehouse and status.
  SqlConditions where;
  if (const std::string search = DEPOT_TRY(arg_str(args, "search")); !search.empty()) {
    const std::string needle = contains_needle(search);
    where.add("(folded_contains(d.reference,?) OR folded_contains(d.reason,?))", {needle, needle});
  }
  const std::string sql = std::string("SELECT d.*,w.name AS warehouse,") + kDocumentStatusColumn +
                          " FROM (SELECT d.rowid AS document FROM documents d" + where.where() +
                          " ORDER BY d.rowid DESC LIMIT ? OFFSET ?) page CROSS JOIN documents d"
                          " ON d.rowid=page.document LEFT JOIN warehouses w ON w.id=d.warehouse_id"
                          " ORDER BY d.rowid DESC";
  return query_json(state.connection, sql, with_values(where.values(), {page_limit(args), page_offset(args)}));
}

}  // namespace depot
