/*
 * Holds the SQL behind the movement listing and the two counts that size the stock and movement
 * listing texts. Each count runs a single query and turns a database failure into the engine's
 * error through mapped.
 */
#include "engine/stock_listing_query.hpp"

#include "database/single_row.hpp"
#include "engine/storage_error.hpp"

namespace depot {

const std::string& movement_rows_sql() {
  // The static string is built on the first call only and keeps its address, so the returned
  // reference stays valid for every later caller.
  static const std::string sql =
      "SELECT m.*,p.sku,p.name AS product,w.name AS warehouse,d.reference,d.reason,d.date,d.notes,"
      "o.name AS operator FROM movements m JOIN products p ON p.id=m.product_id "
      "JOIN warehouses w ON w.id=m.warehouse_id JOIN documents d ON d.id=m.document_id "
      "JOIN users o ON o.id=d.operator_id ORDER BY m.rowid DESC";
  return sql;
}

Result<std::int64_t> count_stock_rows(database::Connection& connection) {
  // One product of two counts, with no join between them: active products that have a unit row,
  // times active warehouses; 3 products and 4 warehouses give 12.
  return mapped(database::query_count(
      connection,
      "SELECT (SELECT count(*) FROM products p JOIN units u ON u.id=p.unit_id WHERE p.active=1)*"
      "(SELECT count(*) FROM warehouses WHERE active=1)",
      {}));
}

// The joins follow the movement's references, which the schema keeps.
Result<std::int64_t> count_movement_rows(database::Connection& connection) {
  return mapped(database::query_count(connection, "SELECT count(*) FROM movements", {}));
}

}  // namespace depot
