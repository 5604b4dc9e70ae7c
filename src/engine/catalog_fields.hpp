#pragma once
// The field rules of catalog.save: each editable field of a record is read,
// checked and turned into the value its column stores.
#include <cstdint>
#include <string_view>

#include "database/sqlite.hpp"
#include "engine/catalog_entities.hpp"
#include "lib/result.hpp"

namespace depot {

// The record's value under a key; a missing key (or a record that is not an
// object) reads as null.
const Json& record_value(const Json& record, std::string_view key);

// A record's name: the required-text rule, then at most 200 bytes.
Result<std::string> read_record_name(const Json& record);

// The stored active state, 0 or 1. A JSON false archives like 0, true keeps
// the record active; any other value that is not an integer counts as 1.
Result<std::int64_t> read_active(const Json& record);

// One editable field by its rule, as the value to bind.
Result<database::SqlValue> read_catalog_field(const Json& record, const CatalogField& field);

}  // namespace depot
