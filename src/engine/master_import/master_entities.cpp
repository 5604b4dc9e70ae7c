/*
 * Holds the fixed names of the four master entities and the three verbs, and parses
 * "<entity>.<verb>" operation names against them. It also maps an entity back to its name and
 * gives each entity's CSV columns as French header labels paired with record fields. These column
 * lists fix both the template order and the columns the import writes.
 */
#include <array>

#include "engine/master_import/master_import.hpp"

namespace depot {

namespace {

// Each entity name is also used as its table name in SQL.
constexpr std::array<std::pair<std::string_view, MasterEntity>, 4> kEntities{{
    {"categories", MasterEntity::categories},
    {"warehouses", MasterEntity::warehouses},
    {"suppliers", MasterEntity::suppliers},
    {"clients", MasterEntity::clients},
}};

constexpr std::array<std::pair<std::string_view, MasterVerb>, 3> kVerbs{{
    {"preview", MasterVerb::preview},
    {"template", MasterVerb::template_csv},
    {"import", MasterVerb::import},
}};

}  // namespace

std::optional<MasterOperation> parse_master_operation(std::string_view operation) {
  // Splits at the first dot, so in categories.import.x the verb is import.x, which matches
  // nothing.
  const auto dot = operation.find('.');
  if (dot == std::string_view::npos) return std::nullopt;
  const std::string_view entity = operation.substr(0, dot);
  const std::string_view verb = operation.substr(dot + 1);
  // Both parts must match exactly, letter case included; an unknown entity or verb gives none.
  for (const auto& [entity_name, entity_value] : kEntities) {
    if (entity_name != entity) continue;
    for (const auto& [verb_name, verb_value] : kVerbs) {
      if (verb_name == verb) return MasterOperation{entity_value, verb_value};
    }
  }
  return std::nullopt;
}

std::string_view master_entity_name(MasterEntity entity) {
  for (const auto& [name, value] : kEntities) {
    if (value == entity) return name;
  }
  return {};
}

// The function-local statics are built once, on the first call, and live for the program, so
// callers may keep the returned reference.
const std::vector<MasterColumn>& master_header_aliases(MasterEntity entity) {
  static const std::vector<MasterColumn> categories{{"Nom", "name"}, {"Description", "notes"}, {"Actif", "active"}};
  static const std::vector<MasterColumn> warehouses{
      {"Code", "code"}, {"Nom", "name"}, {"Adresse", "address"}, {"Notes", "notes"}, {"Actif", "active"}};
  static const std::vector<MasterColumn> suppliers{
      {"Nom", "name"},         {"ICE", "ice"},         {"Téléphone", "phone"}, {"Email", "email"},
      {"Adresse", "address"}, {"Contact", "contact"}, {"Notes", "notes"},     {"Actif", "active"}};
  // Clients have no Contact column; the review carries their contact over from the stored record.
  static const std::vector<MasterColumn> clients{{"Nom", "name"},         {"ICE", "ice"},     {"Téléphone", "phone"},
                                                 {"Email", "email"},      {"Adresse", "address"},
                                                 {"Notes", "notes"},      {"Actif", "active"}};
  switch (entity) {
    case MasterEntity::categories: return categories;
    case MasterEntity::warehouses: return warehouses;
    case MasterEntity::suppliers: return suppliers;
    case MasterEntity::clients: return clients;
  }
  // Reached only for a value outside the four enumerators.
  return categories;
}

}  // namespace depot
