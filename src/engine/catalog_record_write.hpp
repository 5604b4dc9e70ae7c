#pragma once
// The write step of catalog.save: the INSERT of a new record or the UPDATE of
// an existing one, a user's password hash and the updated_at stamp.
#include <vector>

#include "database/sqlite.hpp"
#include "engine/catalog_entities.hpp"
#include "lib/result.hpp"

namespace depot {

// `values` holds the id, then the stored value of each field of the entity in
// its order. A new user's password is required; an existing user's password
// is replaced only when the record carries a non-empty one.
Result<void> write_catalog_record(database::Connection& connection, const CatalogEntity& entity, bool existing,
                                  std::vector<database::SqlValue> values, const Json& record);

}  // namespace depot
