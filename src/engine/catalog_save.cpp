#include <algorithm>
#include <cstdint>

#include "database/single_row.hpp"
#include "engine/catalog_entities.hpp"
#include "engine/catalog_fields.hpp"
#include "engine/catalog_guards.hpp"
#include "engine/catalog_operations.hpp"
#include "engine/catalog_queries.hpp"
#include "engine/catalog_record_write.hpp"
#include "engine/helpers.hpp"
#include "engine/sessions.hpp"

namespace depot {

namespace {

using database::SqlValue;

char ascii_lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// The built-in administrator role keeps its name: no other role may take it
// in any mix of ASCII capitals.
bool is_reserved_role_name(std::string_view name) {
  constexpr std::string_view kReserved = "administrator";
  return std::ranges::equal(name, kReserved, [](char a, char b) { return ascii_lower(a) == b; });
}

// The text of a field as the record gives it, untrimmed; the field rules have
// made sure it is a string.
const std::string& given_text(const Json& record, std::string_view key) {
  return record_value(record, key).get_ref<const std::string&>();
}

// The stored value of a field among the statement's values (the id first).
const SqlValue& stored_value(const CatalogEntity& entity, const std::vector<SqlValue>& values,
                             std::string_view column) {
  const auto position = std::ranges::find(entity.fields, column, &CatalogField::column) - entity.fields.begin();
  return values[static_cast<std::size_t>(position) + 1];
}

// References are checked on the ids exactly as sent, so an id with blanks
// around it names no record.
Result<void> check_product_references(database::Connection& connection, const CatalogEntity& entity, const Json& record,
                                      const std::vector<SqlValue>& values) {
  DEPOT_TRY_VOID(check_active_reference(connection, "units", given_text(record, "unit_id")));
  for (auto [key, table] : {std::pair{"category_id", "categories"}, {"default_warehouse_id", "warehouses"}}) {
    const Json& value = record_value(record, key);
    if (value.is_string() && !value.get_ref<const std::string&>().empty())
      DEPOT_TRY_VOID(check_active_reference(connection, table, value.get_ref<const std::string&>()));
  }
  const SqlValue& maximum = stored_value(entity, values, "maximum_stock");
  const SqlValue& minimum = stored_value(entity, values, "minimum_stock");
  if (std::holds_alternative<std::int64_t>(maximum) &&
      std::get<std::int64_t>(maximum) < std::get<std::int64_t>(minimum))
    return fail("INVALID_INPUT");
  return {};
}

// A product's unit is frozen once it has a movement: its quantities are
// counted in that unit.
Result<void> check_unit_unchanged(database::Connection& connection, const std::string& id, const Json& record) {
  const auto stored_unit = DEPOT_TRY(mapped(database::query_product_unit_id(connection, id)));
  if (!stored_unit) return fail("STORAGE_ERROR");  // the row was found in the same transaction
  const bool has_movement = DEPOT_TRY(mapped(database::query_product_has_movements(connection, id)));
  if (has_movement && given_text(record, "unit_id") != *stored_unit) return fail("REFERENCE_IN_USE");
  return {};
}

Result<void> check_user_role(database::Connection& connection, const std::string& id, const Json& record, bool active) {
  const std::string& role_id = given_text(record, "role_id");
  DEPOT_TRY_VOID(check_active_reference(connection, "roles", role_id));
  return ensure_admin_remains(connection, id, role_id, active);
}

}  // namespace

EngineResult catalog_save(AppState& state, const SessionUser& user, const Json& args) {
  const std::string entity_name = DEPOT_TRY(required_string(args, "entity"));
  const CatalogEntity* entity = find_catalog_entity(entity_name);
  if (entity == nullptr) return fail("INVALID_INPUT");
  const Json& record = record_value(args, "record");
  const std::string name = DEPOT_TRY(read_record_name(record));
  const Json& given_id = record_value(record, "id");
  const bool existing = given_id.is_string() && !given_id.get_ref<const std::string&>().empty();
  if (existing) DEPOT_TRY_VOID(refuse_nul(given_id.get_ref<const std::string&>()));
  const std::string id = existing ? given_id.get<std::string>() : DEPOT_TRY(new_id());

  auto& connection = state.connection;
  auto transaction = DEPOT_TRY(begin_immediate(connection));
  if (existing && !DEPOT_TRY(mapped(database::query_record_exists(connection, entity->table, id))))
    return fail("NOT_FOUND");
  if (entity->name == "roles" && (id == "admin" || is_reserved_role_name(name))) return fail("RESERVED_ROLE");

  std::vector<SqlValue> values{id};
  for (const CatalogField& field : entity->fields) values.push_back(DEPOT_TRY(read_catalog_field(record, field)));
  const bool active = DEPOT_TRY(read_active(record)) == 1;

  if (entity->name == "products") {
    DEPOT_TRY_VOID(check_product_references(connection, *entity, record, values));
    if (existing) DEPOT_TRY_VOID(check_unit_unchanged(connection, id, record));
  }
  // Saving with active 0 archives, so it runs the archiving guard, also when
  // the record was archived already.
  if (existing && !active) DEPOT_TRY_VOID(ensure_not_in_use(connection, entity->name, id));
  if (entity->name == "users") DEPOT_TRY_VOID(check_user_role(connection, id, record, active));

  DEPOT_TRY_VOID(write_catalog_record(connection, *entity, existing, std::move(values), record));
  DEPOT_TRY_VOID(write_audit(connection, user.id, entity->saved_action, id));
  DEPOT_TRY_VOID(commit(transaction));

  // A changed user or role may change anyone's rights: everyone else signs in
  // again, and so does a user who changed their own record.
  if (entity->name == "users" || entity->name == "roles") keep_actor_sessions(state.sessions, user.id, id);
  return Json{{"id", id}};
}

}  // namespace depot
