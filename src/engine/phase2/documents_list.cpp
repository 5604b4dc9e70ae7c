#include <string>

#include "engine/helpers.hpp"
#include "engine/phase2/documents.hpp"
#include "engine/phase2/list_filters.hpp"

namespace depot {

EngineResult list_documents(AppState& state, const SessionUser& /*user*/, const Json& args) {
  // Insertion order is the rowid; reversal and inventory documents are listed
  // like any other, the interface filters by kind itself.
  static const std::string sql = std::string("SELECT d.*,w.name AS warehouse,") + kDocumentStatusColumn +
                                 " FROM documents d LEFT JOIN warehouses w ON w.id=d.warehouse_id"
                                 " WHERE ?3='' OR d.reference LIKE '%'||?3||'%' OR d.reason LIKE '%'||?3||'%'"
                                 " ORDER BY d.rowid DESC LIMIT ?1 OFFSET ?2";
  return query_json(state.connection, sql, {page_limit(args), page_offset(args), arg_str(args, "search")});
}

}  // namespace depot
