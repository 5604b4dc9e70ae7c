/*
 * Tells whether a reference is used by any document or inventory, with a single query whose
 * database failure mapped turns into the engine's error.
 */
#include "engine/stock_queries.hpp"

namespace depot {

Result<bool> query_reference_taken(database::Connection& connection, std::string_view reference) {
  return mapped(database::query_exists(connection,
                                       "SELECT EXISTS(SELECT 1 FROM documents WHERE reference=?1) OR "
                                       "EXISTS(SELECT 1 FROM inventories WHERE reference=?1)",
                                       {std::string(reference)}));
}

}  // namespace depot
