#include "engine/stock_listing_query.hpp"

#include <string_view>

#include "database/single_row.hpp"
#include "engine/storage_error.hpp"

namespace depot {

namespace {

// The active pairs with their balance row, if any, in the listing's order:
// after a cross join of products (p) and warehouses (w), a pair without a
// balance row still shows, with quantity 0. The ids only break ties between
// equal names, so the order is stable.
constexpr std::string_view kActivePairsInOrder =
    " LEFT JOIN balances b ON b.product_id=p.id AND b.warehouse_id=w.id "
    "WHERE p.active=1 AND w.active=1 "
    "ORDER BY p.name COLLATE BINARY,w.name COLLATE BINARY,p.id,w.id";

}  // namespace

const std::string& stock_rows_sql() {
  static const std::string sql =
      "SELECT p.id AS product_id,p.sku,p.barcode,p.name,p.category_id,p.unit_id,u.name AS unit,"
      "p.purchase_price,p.minimum_stock,p.reorder_threshold,p.active,w.id AS warehouse_id,w.name AS warehouse,"
      "COALESCE(b.quantity,0) AS quantity,"
      "CASE WHEN COALESCE(b.quantity,0)=0 THEN 'out' "
      "WHEN COALESCE(b.quantity,0)<p.minimum_stock THEN 'minimum' "
      "WHEN COALESCE(b.quantity,0)<=p.reorder_threshold THEN 'reorder' ELSE 'ok' END AS alert "
      "FROM products p JOIN units u ON u.id=p.unit_id CROSS JOIN warehouses w" +
      std::string(kActivePairsInOrder);
  return sql;
}

// The units join of the listing is left out: the foreign key keeps every
// product's unit, so it drops no pair.
const std::string& stock_csv_rows_sql() {
  static const std::string sql =
      "SELECT p.sku,p.name,w.name,COALESCE(b.quantity,0),p.purchase_price FROM products p CROSS JOIN warehouses w" +
      std::string(kActivePairsInOrder);
  return sql;
}

const std::string& movement_rows_sql() {
  static const std::string sql =
      "SELECT m.*,p.sku,p.name AS product,w.name AS warehouse,d.reference,d.reason,d.date,d.notes,"
      "o.name AS operator FROM movements m JOIN products p ON p.id=m.product_id "
      "JOIN warehouses w ON w.id=m.warehouse_id JOIN documents d ON d.id=m.document_id "
      "JOIN users o ON o.id=d.operator_id ORDER BY m.rowid DESC";
  return sql;
}

Result<std::int64_t> count_stock_rows(database::Connection& connection) {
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
