/*
 * Reverses a stock document by posting an adjustment document whose movements negate the
 * original's, all inside one immediate transaction. reverse_document checks confirmation and
 * arguments, then the replay and refusal cases, then writes in order: the adjustment header, the
 * negated movements, the row in reversals that pairs the two, and the audit row. The helpers above
 * it read the original's header and movement lines and write the new rows. The reversals row is
 * what later makes the original read as cancelled.
 */
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "database/single_row.hpp"
#include "engine/catalog_queries.hpp"
#include "engine/document_reference.hpp"
#include "engine/helpers.hpp"
#include "engine/phase2/documents.hpp"
#include "engine/phase2/confirmation.hpp"
#include "engine/stock_movement.hpp"
#include "engine/storage_error.hpp"

namespace depot {

namespace {

// The three header columns the reversal uses: the reference for the new document's notes, the kind
// to refuse inventories, and the warehouse to head the adjustment.
struct ReversedDocument {
  std::string reference;
  std::string kind;
  std::string warehouse_id;
};

// One movement of the original; unit_cost is empty when the column is null and is passed on
// unchanged, so the negated line carries the same cost.
struct LedgerLine {
  std::string product_id;
  std::string warehouse_id;
  std::int64_t quantity = 0;
  std::optional<std::int64_t> unit_cost;
};

// Answers an empty optional when no document has this id; reverse_document turns that into
// NOT_FOUND.
Result<std::optional<ReversedDocument>> read_document(database::Connection& connection, const std::string& id) {
  auto row = DEPOT_TRY(mapped(database::query_single_row<std::string, std::string, std::string>(
      connection, "SELECT reference,kind,warehouse_id FROM documents WHERE id=?1", {id})));
  if (!row) return std::optional<ReversedDocument>{};
  auto& [reference, kind, warehouse_id] = *row;
  return ReversedDocument{std::move(reference), std::move(kind), std::move(warehouse_id)};
}

// Newest first: a transfer takes its quantity back out of the destination
// before it returns it to the source. Read in full before any write.
Result<std::vector<LedgerLine>> read_movements_newest_first(database::Connection& connection, const std::string& id) {
  auto statement = DEPOT_TRY(mapped(connection.cached(
      "SELECT product_id,warehouse_id,quantity,unit_cost FROM movements WHERE document_id=?1 ORDER BY rowid DESC")));
  DEPOT_TRY_VOID(mapped(statement->bind_all({id})));
  std::vector<LedgerLine> lines;
  // Collects one LedgerLine per row until step answers false; any read error ends the whole
  // reversal.
  while (DEPOT_TRY(mapped(statement->step()))) {
    LedgerLine line;
    line.product_id = DEPOT_TRY(mapped(database::read_text_column(*statement, 0)));
    line.warehouse_id = DEPOT_TRY(mapped(database::read_text_column(*statement, 1)));
    line.quantity = DEPOT_TRY(mapped(database::read_integer_column(*statement, 2)));
    line.unit_cost = DEPOT_TRY(mapped(database::read_optional_integer_column(*statement, 3)));
    lines.push_back(std::move(line));
  }
  return lines;
}

// The adjustment document that carries the negated movements; it has no
// destination, supplier, client or metadata of its own.
Result<void> insert_reversal_document(database::Connection& connection, const std::string& new_id,
                                      const std::string& reference, const std::string& reason,
                                      const std::string& date, const ReversedDocument& original,
                                      const std::string& operator_id) {
  // The header warehouse is the original's; each negated line still keeps its own warehouse, so a
  // transfer's destination line is taken back in the destination.
  return execute_statement(connection,
                           "INSERT INTO documents(id,reference,kind,reason,date,warehouse_id,notes,operator_id)"
                           " VALUES(?1,?2,'adjustment',?3,?4,?5,?6,?7)",
                           {new_id, reference, reason, date, original.warehouse_id, "Reversal: " + original.reference,
                            operator_id});
}

Result<void> write_negated_movements(database::Connection& connection, const std::string& original_id,
                                     const std::string& reversal_id) {
  // Each line needs its product and warehouse still active, or the reversal fails and nothing is
  // kept. Quantities flip sign: a line of 5 becomes -5 and a line of -5 becomes 5.
  for (const LedgerLine& line : DEPOT_TRY(read_movements_newest_first(connection, original_id))) {
    DEPOT_TRY_VOID(check_active_reference(connection, "products", line.product_id));
    DEPOT_TRY_VOID(check_active_reference(connection, "warehouses", line.warehouse_id));
    DEPOT_TRY_VOID(apply_movement(connection, reversal_id, line.product_id, line.warehouse_id, "adjustment",
                                  -line.quantity, line.unit_cost));
  }
  return {};
}

}  // namespace

EngineResult reverse_document(AppState& state, const SessionUser& user, const Json& args) {
  // Confirmation comes first: without it no argument is read and no transaction begins.
  DEPOT_TRY_VOID(require_confirmed(args));
  const std::string id = DEPOT_TRY(required_string(args, "id"));
  const std::string reason = DEPOT_TRY(required_string(args, "reason"));
  const std::string date = DEPOT_TRY(required_string(args, "date"));
  DEPOT_TRY_VOID(check_date(date));

  auto& connection = state.connection;
  // Every early return below rolls the transaction back, the reference
  // counter included.
  auto transaction = DEPOT_TRY(begin_immediate(connection));
  // A second call for the same id answers the earlier reversal instead of negating twice; the
  // check runs inside the transaction that will insert the pair.
  if (auto earlier = DEPOT_TRY(mapped(database::query_reversal_of(connection, id)))) {
    return Json{{"id", *earlier}, {"replayed", true}};
  }
  // A reversal document is itself never reversed; this is checked before the id is looked up.
  if (DEPOT_TRY(mapped(database::query_document_is_reversal(connection, id)))) return fail("INVALID_REVERSAL");
  const auto original = DEPOT_TRY(read_document(connection, id));
  if (!original) return fail("NOT_FOUND");
  if (original->kind == "inventory") return fail("INVALID_REVERSAL");

  // The reference follows the adjustment sequence for the requested date.
  const std::string reference = DEPOT_TRY(next_document_reference(connection, "adjustment", date));
  const std::string reversal_id = DEPOT_TRY(new_id());
  DEPOT_TRY_VOID(insert_reversal_document(connection, reversal_id, reference, reason, date, *original, user.id));
  DEPOT_TRY_VOID(write_negated_movements(connection, id, reversal_id));
  // The pair is stored as (original, reversal); this row is what the replay check finds and what
  // marks the original cancelled.
  DEPOT_TRY_VOID(execute_statement(connection, "INSERT INTO reversals VALUES(?1,?2)", {id, reversal_id}));
  // The audit row names the original document, not the adjustment.
  DEPOT_TRY_VOID(write_audit(connection, user.id, "STOCK_REVERSED", id));
  DEPOT_TRY_VOID(commit(transaction));
  return Json{{"id", reversal_id}, {"reference", reference}};
}

}  // namespace depot
