#pragma once
// The eight catalogue entities: for each, its table and the fields that the
// catalogue operations read, check and write, in their order. Every SQL text
// that names an entity's table is taken from here, never from a request.
#include <span>
#include <string_view>

#include "database/single_row.hpp"

namespace depot {

// How catalog.save reads and stores one editable field.
enum class FieldRule {
  name,                // required text, at most 200 bytes trimmed and 2000 raw
  code,                // required text, at most 80 bytes trimmed
  optional_reference,  // blank or not a text means NULL; at most 200 bytes raw
  barcode,             // an optional reference that, once trimmed, holds no control
                       // character but the line feed, as the product import asks
  active,              // 0 or 1
  amount,              // integer 0 .. 10^12, null reads as 0
  maximum,             // integer 0 .. 10^12, or null for none
  permissions,         // array of permission names, stored as its JSON text
  text,                // free text of at most 2000 bytes raw, trimmed
};

struct CatalogField {
  std::string_view column;
  FieldRule rule;
};

struct CatalogEntity {
  std::string_view name;  // the entity name, also its table's name
  database::RecordTable table;
  std::span<const CatalogField> fields;
  std::string_view list_sql;
  std::string_view archive_sql;  // ?1 = id
  std::string_view saved_action;
  std::string_view touch_sql;  // sets updated_at of row ?1; empty when none
};

// The entity of that exact name (letter case counts), or nullptr.
const CatalogEntity* find_catalog_entity(std::string_view name);

}  // namespace depot
