/*
 * Validates a draft inventory count inside one immediate transaction. It first checks the header
 * status, the warehouse, and that no stock moved since the snapshot. It then writes one inventory
 * document and a stock movement for each counted line that differs from its expected quantity.
 * read_counted_lines supplies the lines. The inventory is marked validated and audited before the
 * commit, and any failure returns before the commit is reached.
 */
#include <sqlite3.h>

#include <string>
#include <vector>

#include "database/single_row.hpp"
#include "engine/helpers.hpp"
#include "engine/inventory.hpp"
#include "engine/stock_movement.hpp"
#include "engine/stock_queries.hpp"
#include "engine/storage_error.hpp"

namespace depot {

namespace {

// One line's product id, expected quantity and counted quantity, as read from inventory_lines.
struct CountedLine {
  std::string product_id;
  std::int64_t expected = 0;
  std::int64_t counted = 0;
};

// Every line, in product id order; INCOMPLETE_INVENTORY when there is none
// or one is not counted.
Result<std::vector<CountedLine>> read_counted_lines(database::Connection& connection, const std::string& id) {
  auto statement = connection.cached("SELECT product_id,expected,counted FROM inventory_lines WHERE inventory_id=?1");
  if (!statement) return storage_failure(statement.error());
  auto& query = **statement;
  if (auto bound = query.bind_text(1, id); !bound) return storage_failure(bound.error());
  std::vector<CountedLine> lines;
  bool complete = true;
  for (;;) {
    auto has_row = query.step();
    if (!has_row) return storage_failure(has_row.error());
    if (!*has_row) break;
    // A NULL in counted (column 2) marks a line not yet counted: it is left out, and only the
    // complete flag remembers it.
    if (query.column_type(2) == SQLITE_NULL) {
      complete = false;
      continue;
    }
    auto [product_id, expected, counted] =
        DEPOT_TRY(mapped(database::read_columns<std::string, std::int64_t, std::int64_t>(query)));
    lines.push_back({std::move(product_id), expected, counted});
  }
  if (!complete || lines.empty()) return fail("INCOMPLETE_INVENTORY");
  return lines;
}

}  // namespace

EngineResult inventory_validate(AppState& state, const SessionUser& user, const Json& args) {
  auto& connection = state.connection;
  const std::string id = DEPOT_TRY(required_string(args, "id"));

  // Immediate mode takes the write lock at once, so the checks below and the writes that follow
  // see the same data.
  auto transaction = DEPOT_TRY(begin_immediate(connection));
  const auto header = DEPOT_TRY(required_row(database::query_inventory_header(connection, id)));
  if (header.status != "draft") return fail("INVALID_INVENTORY");
  // The warehouse must still pass check_active_reference before any stock is moved in it.
  DEPOT_TRY_VOID(check_active_reference(connection, "warehouses", header.warehouse_id));
  // Any movement recorded in the warehouse after the inventory's snapshot sequence makes the
  // expected quantities stale, so the count is refused with STOCK_CONFLICT.
  if (DEPOT_TRY(mapped(
          database::query_movements_after_snapshot(connection, header.warehouse_id, header.snapshot_sequence)))) {
    return fail("STOCK_CONFLICT");
  }
  const std::vector<CountedLine> lines = DEPOT_TRY(read_counted_lines(connection, id));

  // The document takes the inventory's reference; no number is drawn.
  const std::string document_id = DEPOT_TRY(new_id());
  DEPOT_TRY_VOID(execute_statement(connection,
                                   "INSERT INTO documents(id,reference,kind,reason,date,warehouse_id,operator_id) "
                                   "VALUES(?1,?2,'inventory','Physical count',?3,?4,?5)",
                                   {document_id, header.reference, header.date, header.warehouse_id, user.id}));
  // Only lines that differ move stock, by counted minus expected; for example, expected 10 and
  // counted 7 gives -3. When every line matches, the document is still written, with no movements.
  for (const CountedLine& line : lines) {
    if (line.counted == line.expected) continue;
    DEPOT_TRY_VOID(check_active_reference(connection, "products", line.product_id));
    DEPOT_TRY_VOID(apply_movement(connection, document_id, line.product_id, header.warehouse_id, "inventory",
                                  line.counted - line.expected, std::nullopt));
  }
  // The status change happens in the same transaction, so the draft check above refuses a second
  // validation of this inventory.
  DEPOT_TRY_VOID(execute_statement(
      connection, "UPDATE inventories SET status='validated',validated_at=CURRENT_TIMESTAMP WHERE id=?1", {id}));
  DEPOT_TRY_VOID(write_audit(connection, user.id, "INVENTORY_VALIDATED", id));
  DEPOT_TRY_VOID(commit(transaction));
  // The reply carries the new document's id, not the inventory's.
  return Json{{"id", document_id}};
}

}  // namespace depot
