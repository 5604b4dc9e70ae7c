#include <string>

#include "engine/helpers.hpp"
#include "engine/phase2/documents.hpp"

namespace depot {

namespace {

const std::string& header_sql() {
  static const std::string sql =
      std::string("SELECT d.*,w.name AS warehouse,dw.name AS destination,s.name AS supplier,c.name AS client,"
                  "u.name AS operator,COALESCE(m.external_reference,'') AS external_reference,") +
      kDocumentStatusColumn +
      " FROM documents d LEFT JOIN warehouses w ON w.id=d.warehouse_id"
      " LEFT JOIN warehouses dw ON dw.id=d.destination_id LEFT JOIN suppliers s ON s.id=d.supplier_id"
      " LEFT JOIN clients c ON c.id=d.client_id LEFT JOIN users u ON u.id=d.operator_id"
      " LEFT JOIN document_metadata m ON m.document_id=d.id WHERE d.id=?1";
  return sql;
}

// A transfer lists its movement out of the source and its movement into the
// destination, each with its own warehouse.
const std::string kLinesSql =
    "SELECT mv.*,p.sku AS sku,p.name AS name,un.name AS unit,w.name AS warehouse FROM movements mv"
    " LEFT JOIN products p ON p.id=mv.product_id LEFT JOIN units un ON un.id=p.unit_id"
    " LEFT JOIN warehouses w ON w.id=mv.warehouse_id WHERE mv.document_id=?1 ORDER BY mv.rowid";

// The letterhead: every setting, as company.get lists them.
const std::string kCompanySql = "SELECT key,value FROM settings";

// The other document of the reversal pair, whichever side this one is.
const std::string kRelatedSql =
    "SELECT d.id,d.reference FROM reversals r JOIN documents d"
    " ON d.id=CASE WHEN r.original_id=?1 THEN r.reversal_id ELSE r.original_id END"
    " WHERE r.original_id=?1 OR r.reversal_id=?1";

}  // namespace

EngineResult get_document(AppState& state, const SessionUser& /*user*/, const Json& args) {
  auto& connection = state.connection;
  const std::string id = DEPOT_TRY(required_string(args, "id"));
  Json header = DEPOT_TRY(query_json(connection, header_sql(), {id}));
  if (header.empty()) return fail("NOT_FOUND");
  Json lines = DEPOT_TRY(query_json(connection, kLinesSql, {id}));
  Json company = DEPOT_TRY(query_json(connection, kCompanySql, {}));
  Json related = DEPOT_TRY(query_json(connection, kRelatedSql, {id}));
  return Json{{"header", std::move(header[0])},
              {"lines", std::move(lines)},
              {"company", std::move(company)},
              {"related", std::move(related)}};
}

}  // namespace depot
