/*
 * Records physical counts on the lines of a draft inventory. inventory_count checks the shape of
 * the request, opens an immediate transaction, confirms the inventory is a draft, applies each
 * element with count_line, writes one audit entry and commits. Any failing element returns before
 * the commit.
 */
#include <string>

#include "engine/helpers.hpp"
#include "engine/inventory.hpp"
#include "engine/stock_document.hpp"
#include "engine/stock_movement.hpp"
#include "engine/stock_queries.hpp"
#include "engine/storage_error.hpp"

namespace depot {

namespace {

// Both limits are checked before the transaction opens; an empty lines array is refused as well.
constexpr std::size_t kMaxCountLines = 10000;
constexpr std::size_t kMaxLineNotesBytes = 2000;

// `counted`: JSON null clears the count, an integer 0..10^12 sets it; the key
// must be present.
Result<database::SqlValue> read_counted(const Json& element) {
  const auto it = element.find("counted");
  if (it == element.end()) return fail("INVALID_INPUT");
  if (it->is_null()) return database::SqlValue(nullptr);
  const std::int64_t counted = DEPOT_TRY(integer_from_json(*it));
  // kMaxStockQuantity is the upper bound, and negative counts are refused.
  if (counted < 0 || counted > kMaxStockQuantity) return fail("INVALID_INPUT");
  return database::SqlValue(counted);
}

// Applies one element: the product must be a line of the inventory.
Result<void> count_line(database::Connection& connection, const std::string& inventory_id, const Json& element) {
  if (!element.is_object()) return fail("INVALID_INPUT");
  const auto notes = element.find("notes");
  const bool has_note = notes != element.end() && notes->is_string();
  // A notes value that is not a string counts as absent; an empty note is then stored, which
  // replaces any earlier note.
  if (has_note && notes->get_ref<const std::string&>().size() > kMaxLineNotesBytes) return fail("INVALID_INPUT");
  if (has_note) DEPOT_TRY_VOID(refuse_nul(notes->get_ref<const std::string&>()));
  const database::SqlValue counted = DEPOT_TRY(read_counted(element));
  const std::string product_id = DEPOT_TRY(required_string(element, "product_id"));
  const std::string note = has_note ? notes->get<std::string>() : std::string();
  DEPOT_TRY_VOID(execute_statement(
      connection, "UPDATE inventory_lines SET counted=?1,notes=?4 WHERE inventory_id=?2 AND product_id=?3",
      {counted, inventory_id, product_id, note}));
  // Exactly one row must change; zero means the product is not a line of this inventory, and the
  // whole request then fails.
  if (connection.changes() != 1) return fail("INVALID_INPUT");
  return {};
}

}  // namespace

EngineResult inventory_count(AppState& state, const SessionUser& user, const Json& args) {
  auto& connection = state.connection;
  const std::string id = DEPOT_TRY(required_string(args, "id"));
  const auto lines = args.find("lines");
  if (lines == args.end() || !lines->is_array() || lines->empty() || lines->size() > kMaxCountLines) {
    return fail("INVALID_INPUT");
  }

  auto transaction = DEPOT_TRY(begin_immediate(connection));
  // Checked inside the transaction, so the draft state is read in the same transaction as the
  // updates that follow.
  if (!DEPOT_TRY(mapped(database::query_inventory_is_draft(connection, id)))) return fail("INVALID_INVENTORY");
  for (const Json& element : *lines) DEPOT_TRY_VOID(count_line(connection, id, element));
  DEPOT_TRY_VOID(write_audit(connection, user.id, "INVENTORY_COUNTED", id));
  DEPOT_TRY_VOID(commit(transaction));
  return Json{{"ok", true}};
}

}  // namespace depot
