/*
 * Answers catalog.list by running the chosen entity's fixed list query. An unknown entity name is
 * refused with INVALID_INPUT before any SQL runs.
 */
#include "engine/catalog_entities.hpp"
#include "engine/catalog_operations.hpp"
#include "engine/helpers.hpp"

namespace depot {

EngineResult catalog_list(AppState& state, const SessionUser& /*user*/, const Json& args) {
  const std::string entity_name = DEPOT_TRY(required_string(args, "entity"));
  const CatalogEntity* entity = find_catalog_entity(entity_name);
  if (entity == nullptr) return fail("INVALID_INPUT");
  return query_json(state.connection, std::string(entity->list_sql), {});
}

}  // namespace depot
