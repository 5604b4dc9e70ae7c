/*
 * Posts a stock document. Kind, date, fingerprint, lengths and the transfer's warehouses are
 * checked before any transaction. Inside one immediate transaction it either replays an earlier
 * request of the same id, or it chooses a reference, checks that the referenced rows are active,
 * and inserts the document, its metadata and its request record. It then writes each line's
 * movements and an audit entry, and commits last. Any failure returns before the commit.
 */
#include "engine/stock_post.hpp"

#include <string>
#include <unordered_set>

#include "engine/document_reference.hpp"
#include "engine/helpers.hpp"
#include "engine/request_fingerprint.hpp"
#include "engine/stock_movement.hpp"
#include "engine/stock_queries.hpp"
#include "engine/storage_error.hpp"
#include "engine/text_rules.hpp"

namespace depot {

namespace {

// These limits count bytes, as size() does, so a multibyte character uses several of them.
constexpr std::size_t kMaxReferenceBytes = 80;
constexpr std::size_t kMaxReasonBytes = 200;
constexpr std::size_t kMaxExternalReferenceBytes = 200;
constexpr std::size_t kMaxNotesBytes = 2000;
constexpr std::size_t kMaxLines = 500;
constexpr std::size_t kMaxRequestIdBytes = 100;

// Lengths and line count, checked before the transaction.
Result<void> check_document_limits(const Document& document) {
  // The reference may be empty, because one is generated later. The reason must hold more than
  // blanks, and a document needs 1 to 500 lines.
  const bool valid = document.reference.size() <= kMaxReferenceBytes && !is_blank(document.reason) &&
                     document.reason.size() <= kMaxReasonBytes &&
                     document.external_reference.size() <= kMaxExternalReferenceBytes &&
                     document.notes.size() <= kMaxNotesBytes && !document.lines.empty() &&
                     document.lines.size() <= kMaxLines;
  if (!valid) return fail("INVALID_INPUT");
  return {};
}

// Quantities and costs share the bound of every stored amount.
Result<void> check_line_bounds(const Line& line) {
  // Zero is refused. Negative quantities pass here, and stock_post allows them only for
  // adjustments. The bound on both sides keeps the negation in write_line_movements in range.
  const bool quantity_valid = line.quantity != 0 && line.quantity >= -kMaxStockQuantity &&
                              line.quantity <= kMaxStockQuantity;
  // An absent cost always passes; a given cost must lie between 0 and the same limit.
  const bool cost_valid = !line.unit_cost || (*line.unit_cost >= 0 && *line.unit_cost <= kMaxStockQuantity);
  if (!quantity_valid || !cost_valid) return fail("INVALID_INPUT");
  return {};
}

// The stored reference: a generated one when a request id is given or no
// reference was supplied (a reference of blanks counts as none), else the
// supplied one trimmed.
Result<std::string> choose_reference(database::Connection& connection, const Document& document) {
  const std::string_view supplied = trim_white_space(document.reference);
  // Without a request id, a supplied "  A-1 " is stored as "A-1".
  if (document.request_id || supplied.empty()) return next_document_reference(connection, document.kind, document.date);
  return std::string(supplied);
}

// The line's movements: one per line, two for a transfer (out, then in).
Result<void> write_line_movements(database::Connection& connection, const Document& document,
                                  const std::string& document_id, const Line& line) {
  const auto& kind = document.kind;
  if (kind == "transfer") {
    // Out goes before in, so a transfer of more than the source holds fails with NEGATIVE_STOCK
    // before the destination is written. Both movements carry the line's unit cost.
    DEPOT_TRY_VOID(apply_movement(connection, document_id, line.product_id, document.warehouse_id, "transfer_out",
                                  -line.quantity, line.unit_cost));
    return apply_movement(connection, document_id, line.product_id, *document.destination_id, "transfer_in",
                          line.quantity, line.unit_cost);
  }
  // An exit of 2000 is stored as -2000. An entry keeps its sign, and an adjustment keeps whatever
  // sign the line gave.
  const std::int64_t signed_quantity = kind == "exit" ? -line.quantity : line.quantity;
  return apply_movement(connection, document_id, line.product_id, document.warehouse_id, kind, signed_quantity,
                        line.unit_cost);
}

bool is_posting_kind(std::string_view kind) {
  return kind == "entry" || kind == "exit" || kind == "transfer" || kind == "adjustment";
}

std::string audit_action(std::string_view kind) {
  std::string action = "STOCK_";
  // Only ASCII lowercase letters are raised, so "transfer" gives "STOCK_TRANSFER" and any other
  // byte is copied unchanged.
  for (const char c : kind) action += static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
  return action;
}

}  // namespace

EngineResult stock_post(AppState& state, const SessionUser& user, const Document& document) {
  auto& connection = state.connection;
  // The dispatcher has already refused other kinds; this guards direct callers.
  if (!is_posting_kind(document.kind)) return fail("INVALID_INPUT");
  DEPOT_TRY_VOID(check_date(document.date));
  // The fingerprint covers the whole document and is computed before the transaction; a replay
  // compares it with the stored one.
  const std::string fingerprint = DEPOT_TRY(request_fingerprint(document));
  DEPOT_TRY_VOID(check_document_limits(document));
  // A transfer needs a destination different from its source. A destination on any other kind is
  // refused later, inside the transaction.
  if (document.kind == "transfer" && (!document.destination_id || *document.destination_id == document.warehouse_id)) {
    return fail("INVALID_TRANSFER");
  }

  // An immediate transaction takes SQLite's write lock at the start, so the balance reads and the
  // inserts that follow see one state.
  auto transaction = DEPOT_TRY(begin_immediate(connection));

  if (document.request_id) {
    const auto& request_id = *document.request_id;
    // An empty request id is refused here rather than treated as absent.
    if (request_id.empty() || request_id.size() > kMaxRequestIdBytes) return fail("INVALID_INPUT");
    const auto earlier = DEPOT_TRY(mapped(database::query_document_request(connection, request_id)));
    if (earlier) {
      // The same id with different content is refused. Otherwise the earlier document's reference
      // is read back, so the replay answers as the first post did, with replayed added.
      if (earlier->fingerprint != fingerprint) return fail("INVALID_INPUT");
      const std::string reference =
          DEPOT_TRY(required_row(database::query_document_reference(connection, earlier->document_id)));
      return Json{{"id", earlier->document_id}, {"reference", reference}, {"replayed", true}};
    }
  }

  const std::string reference = DEPOT_TRY(choose_reference(connection, document));
  DEPOT_TRY_VOID(check_active_reference(connection, "warehouses", document.warehouse_id));
  if (document.destination_id) {
    if (document.kind != "transfer") return fail("INVALID_INPUT");
    DEPOT_TRY_VOID(check_active_reference(connection, "warehouses", *document.destination_id));
  }
  if (document.supplier_id) DEPOT_TRY_VOID(check_active_reference(connection, "suppliers", *document.supplier_id));
  if (document.client_id) DEPOT_TRY_VOID(check_active_reference(connection, "clients", *document.client_id));

  // The documents table alone would let a reference that an inventory holds
  // through; references are unique across both.
  if (DEPOT_TRY(query_reference_taken(connection, reference))) return fail("DUPLICATE_REFERENCE");
  const std::string document_id = DEPOT_TRY(new_id());
  DEPOT_TRY_VOID(execute_statement(connection,
                            "INSERT INTO documents(id,reference,kind,reason,date,warehouse_id,destination_id,"
                            "supplier_id,client_id,notes,operator_id) VALUES(?1,?2,?3,?4,?5,?6,?7,?8,?9,?10,?11)",
                            {document_id, reference, document.kind, document.reason, document.date,
                             document.warehouse_id, nullable_text(document.destination_id),
                             nullable_text(document.supplier_id), nullable_text(document.client_id), document.notes,
                             user.id}));
  // Every document gets a metadata row, even when its external reference is empty.
  DEPOT_TRY_VOID(execute_statement(connection, "INSERT INTO document_metadata VALUES(?1,?2)",
                            {document_id, document.external_reference}));
  // This record links the id to the document and its fingerprint, which the replay check above
  // reads on a later post.
  if (document.request_id) {
    DEPOT_TRY_VOID(execute_statement(connection, "INSERT INTO document_requests VALUES(?1,?2,?3)",
                              {*document.request_id, document_id, fingerprint}));
  }

  // The views point into document.lines, which outlives the set. A product listed on two lines
  // fails the whole post.
  std::unordered_set<std::string_view> products_seen;
  products_seen.reserve(document.lines.size());
  for (const Line& line : document.lines) {
    if (!products_seen.insert(line.product_id).second) return fail("INVALID_INPUT");
    DEPOT_TRY_VOID(check_line_bounds(line));
    DEPOT_TRY_VOID(check_active_reference(connection, "products", line.product_id));
    // Entries, exits and transfers take their sign from the kind, so only an adjustment line may
    // be negative.
    if (line.quantity < 0 && document.kind != "adjustment") return fail("INVALID_INPUT");
    DEPOT_TRY_VOID(write_line_movements(connection, document, document_id, line));
  }

  // The audit entry is written inside the same transaction, before the commit, so it is kept only
  // if the whole post is.
  DEPOT_TRY_VOID(write_audit(connection, user.id, audit_action(document.kind), document_id));
  DEPOT_TRY_VOID(commit(transaction));
  return Json{{"id", document_id}, {"reference", reference}};
}

}  // namespace depot
