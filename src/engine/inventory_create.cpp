#include <string>

#include "engine/document_reference.hpp"
#include "engine/helpers.hpp"
#include "engine/inventory.hpp"
#include "engine/stock_queries.hpp"
#include "engine/storage_error.hpp"
#include "engine/text_rules.hpp"

namespace depot {

namespace {

constexpr std::size_t kMaxReferenceBytes = 80;
constexpr std::size_t kMaxNotesBytes = 2000;

// A non-empty JSON string, else none (missing, null, empty, another type);
// INVALID_INPUT when it holds U+0000.
Result<std::optional<std::string>> optional_filter(const Json& args, std::string_view key) {
  const auto it = args.find(key);
  if (it == args.end() || !it->is_string() || it->get_ref<const std::string&>().empty()) {
    return std::optional<std::string>{};
  }
  DEPOT_TRY_VOID(refuse_nul(it->get_ref<const std::string&>()));
  return std::optional<std::string>(it->get_ref<const std::string&>());
}

// The supplied reference, trimmed; none when missing, not a string or blank
// (one is then generated). Refused when too long or holding a control
// character, since it is printed and searched like a generated one.
Result<std::optional<std::string>> read_reference(const Json& args) {
  const auto supplied = DEPOT_TRY(optional_filter(args, "reference"));
  if (!supplied) return std::optional<std::string>{};
  const std::string_view trimmed = trim_white_space(*supplied);
  if (trimmed.empty()) return std::optional<std::string>{};
  if (trimmed.size() > kMaxReferenceBytes || has_control_character(trimmed)) return fail("INVALID_INPUT");
  return std::optional<std::string>(std::string(trimmed));
}

Result<std::string> read_notes(const Json& args) {
  const auto it = args.find("notes");
  if (it == args.end() || !it->is_string()) return std::string();
  const auto& notes = it->get_ref<const std::string&>();
  if (notes.size() > kMaxNotesBytes) return fail("INVALID_INPUT");
  DEPOT_TRY_VOID(refuse_nul(notes));
  return notes;
}

}  // namespace

EngineResult inventory_create(AppState& state, const SessionUser& user, const Json& args) {
  auto& connection = state.connection;
  const std::string warehouse_id = DEPOT_TRY(required_string(args, "warehouse_id"));
  const auto supplied_reference = DEPOT_TRY(read_reference(args));
  const std::string date = DEPOT_TRY(required_string(args, "date"));
  DEPOT_TRY_VOID(check_date(date));
  const std::string notes = DEPOT_TRY(read_notes(args));
  const auto category_id = DEPOT_TRY(optional_filter(args, "category_id"));
  const auto product_id = DEPOT_TRY(optional_filter(args, "product_id"));

  auto transaction = DEPOT_TRY(begin_immediate(connection));
  DEPOT_TRY_VOID(check_active_reference(connection, "warehouses", warehouse_id));

  std::string reference;
  if (supplied_reference) {
    // A document holding the reference would make the validation fail after
    // all the counting; refuse it now.
    if (DEPOT_TRY(query_reference_taken(connection, *supplied_reference))) return fail("DUPLICATE_REFERENCE");
    reference = *supplied_reference;
  } else {
    reference = DEPOT_TRY(next_document_reference(connection, "inventory", date));
  }

  const std::string id = DEPOT_TRY(new_id());
  DEPOT_TRY_VOID(execute_statement(connection,
                               "INSERT INTO inventories(id,reference,warehouse_id,date,snapshot_sequence,operator_id,"
                               "notes) VALUES(?1,?2,?3,?4,COALESCE((SELECT max(rowid) FROM movements),0),?5,?6)",
                               {id, reference, warehouse_id, date, user.id, notes}));
  DEPOT_TRY_VOID(execute_statement(connection,
                               "INSERT INTO inventory_lines(inventory_id,product_id,expected) SELECT ?1,p.id,"
                               "COALESCE(b.quantity,0) FROM products p LEFT JOIN balances b ON b.product_id=p.id AND "
                               "b.warehouse_id=?2 WHERE p.active=1 AND (?3 IS NULL OR p.category_id=?3) AND "
                               "(?4 IS NULL OR p.id=?4)",
                               {id, warehouse_id, nullable_text(category_id), nullable_text(product_id)}));
  // A balance that another tool stored as a fraction, a text or a blob is
  // copied as it is, and the inventory could then never be read or
  // validated: it is refused, and nothing is kept.
  if (DEPOT_TRY(mapped(database::query_exists(
          connection, "SELECT EXISTS(SELECT 1 FROM inventory_lines WHERE inventory_id=?1 AND typeof(expected)<>'integer')",
          {id}))))
    return fail("STORAGE_ERROR");
  DEPOT_TRY_VOID(write_audit(connection, user.id, "INVENTORY_CREATED", id));
  DEPOT_TRY_VOID(commit(transaction));
  return Json{{"id", id}};
}

}  // namespace depot
