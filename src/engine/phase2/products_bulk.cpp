/*
 * Sets `active` or `category_id` on a list of products in one transaction. Arguments are checked
 * first, then an immediate transaction is opened and the new value is validated once under the
 * lock. Each id is then checked and updated in list order; the first id that is not text, holds
 * NUL, is still in use when archiving or matches no product returns an error before the audit and
 * the commit, so no part of the batch commits.
 */
#include <string>

#include "database/sqlite.hpp"
#include "engine/catalog_guards.hpp"
#include "engine/catalog_queries.hpp"
#include "engine/helpers.hpp"
#include "engine/phase2/confirmation.hpp"
#include "engine/phase2/products.hpp"
#include "engine/storage_error.hpp"

namespace depot {

namespace {

// Upper bound on `ids` per call; a longer list is INVALID_INPUT.
constexpr std::size_t kMaxBulkIds = 1000;

// Only these two statements can run: no column name ever comes from input.
const std::string kSetActiveSql = "UPDATE products SET active=?2,updated_at=CURRENT_TIMESTAMP WHERE id=?1";
const std::string kSetCategorySql = "UPDATE products SET category_id=?2,updated_at=CURRENT_TIMESTAMP WHERE id=?1";

// 0 or 1 written as a JSON integer; a boolean, a text or 1.0 is refused.
Result<database::SqlValue> active_value(const Json& value) {
  // `value != 0 && value != 1` compares against JSON integers, so only 0 and 1 pass; e.g. 2 or -1
  // is refused.
  if (!value.is_number_integer() || (value != 0 && value != 1)) return fail("INVALID_INPUT");
  return database::SqlValue(static_cast<std::int64_t>(value == 1 ? 1 : 0));
}

// A text names an active category; anything else clears the category.
Result<database::SqlValue> category_value(database::Connection& connection, const Json& value) {
  // Null, a number or a missing value all bind NULL and clear the category.
  if (!value.is_string()) return database::SqlValue(nullptr);
  const auto& category_id = value.get_ref<const std::string&>();
  DEPOT_TRY_VOID(refuse_nul(category_id));
  DEPOT_TRY_VOID(check_active_reference(connection, "categories", category_id));
  return database::SqlValue(category_id);
}

// A non-object `args` or a missing key gives null, which the checks that follow refuse as
// INVALID_INPUT, except for `value` with category_id, where null clears.
Json argument(const Json& args, const char* key) {
  if (!args.is_object()) return nullptr;
  auto it = args.find(key);
  return it == args.end() ? Json(nullptr) : *it;
}

}  // namespace

EngineResult bulk_update_products(AppState& state, const SessionUser& user, const Json& args) {
  DEPOT_TRY_VOID(require_confirmed(args));
  const Json ids = argument(args, "ids");
  if (!ids.is_array() || ids.empty() || ids.size() > kMaxBulkIds) return fail("INVALID_INPUT");
  const Json field = argument(args, "field");
  const bool sets_active = field == "active";
  if (!sets_active && field != "category_id") return fail("INVALID_INPUT");

  auto& connection = state.connection;
  auto transaction = DEPOT_TRY(begin_immediate(connection));
  const Json value = argument(args, "value");
  const database::SqlValue new_value =
      DEPOT_TRY(sets_active ? active_value(value) : category_value(connection, value));
  // Only setting active to 0 archives, and only then is each product checked for use.
  const bool archiving = sets_active && value == 0;

  for (const Json& id : ids) {
    if (!id.is_string()) return fail("INVALID_INPUT");
    const auto& product_id = id.get_ref<const std::string&>();
    DEPOT_TRY_VOID(refuse_nul(product_id));
    if (archiving) DEPOT_TRY_VOID(ensure_not_in_use(connection, "products", product_id));
    DEPOT_TRY_VOID(execute_statement(connection, sets_active ? kSetActiveSql : kSetCategorySql,
                                     {product_id, new_value}));
    // Exactly one changed row means the id named a product; an unknown id gives NOT_FOUND. A
    // repeated id matches again and is counted twice in `updated`.
    if (connection.changes() != 1) return fail("NOT_FOUND");
  }

  DEPOT_TRY_VOID(write_audit(connection, user.id, "PRODUCT_BULK_UPDATED", ""));
  DEPOT_TRY_VOID(commit(transaction));
  return Json{{"updated", ids.size()}};
}

}  // namespace depot
