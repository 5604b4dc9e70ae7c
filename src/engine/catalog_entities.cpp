/*
 * Holds the fixed table of catalogue entities. Each entity pairs its name with its record table,
 * its editable fields in column order with their rules, and the SQL texts for listing, archiving
 * and stamping updated_at. Only products and warehouses carry a touch statement.
 * find_catalog_entity looks an entity up by scanning the table.
 */
#include "engine/catalog_entities.hpp"

#include <array>

namespace depot {

namespace {

using enum FieldRule;

// Field order is the column and bind order: the write step puts the id first and then one value
// per field in this sequence.
constexpr std::array<CatalogField, 4> kUnitFields{
    {{"name", name}, {"code", code}, {"notes", text}, {"active", active}}};

// Categories carry no code, so unlike units their name alone identifies them to users.
constexpr std::array<CatalogField, 3> kCategoryFields{{{"name", name}, {"notes", text}, {"active", active}}};

constexpr std::array<CatalogField, 5> kWarehouseFields{
    {{"name", name}, {"code", code}, {"address", text}, {"notes", text}, {"active", active}}};

// Suppliers and clients share their columns.
constexpr std::array<CatalogField, 8> kPartnerFields{{{"name", name},
                                                      {"ice", text},
                                                      {"phone", text},
                                                      {"email", text},
                                                      {"address", text},
                                                      {"contact", text},
                                                      {"notes", text},
                                                      {"active", active}}};

// unit_id takes the required code rule, not the optional reference rule, so every product has a
// unit. maximum_stock is the only field that can store NULL for "no limit".
constexpr std::array<CatalogField, 14> kProductFields{{{"sku", code},
                                                       {"barcode", barcode},
                                                       {"name", name},
                                                       {"description", text},
                                                       {"category_id", optional_reference},
                                                       {"unit_id", code},
                                                       {"purchase_price", amount},
                                                       {"sale_price", amount},
                                                       {"minimum_stock", amount},
                                                       {"maximum_stock", maximum},
                                                       {"reorder_threshold", amount},
                                                       {"default_warehouse_id", optional_reference},
                                                       {"active", active},
                                                       {"notes", text}}};

// No password field: the write step reads and hashes the password apart from these fields.
constexpr std::array<CatalogField, 4> kUserFields{
    {{"username", code}, {"name", name}, {"role_id", code}, {"active", active}}};

// permissions is stored as the JSON text of the checked array.
constexpr std::array<CatalogField, 3> kRoleFields{{{"name", name}, {"permissions", permissions}, {"active", active}}};

// Users are listed without their password hash: it never leaves the back end.
constexpr std::array<CatalogEntity, 8> kEntities{{
    {"units", database::RecordTable::units, kUnitFields, "SELECT * FROM units ORDER BY name",
     "UPDATE units SET active=0 WHERE id=?1", "UNITS_SAVED", ""},
    {"users", database::RecordTable::users, kUserFields,
     "SELECT id,username,name,role_id,active FROM users ORDER BY name", "UPDATE users SET active=0 WHERE id=?1",
     "USERS_SAVED", ""},
    {"roles", database::RecordTable::roles, kRoleFields, "SELECT * FROM roles ORDER BY name",
     "UPDATE roles SET active=0 WHERE id=?1", "ROLES_SAVED", ""},
    {"clients", database::RecordTable::clients, kPartnerFields, "SELECT * FROM clients ORDER BY name",
     "UPDATE clients SET active=0 WHERE id=?1", "CLIENTS_SAVED", ""},
    {"products", database::RecordTable::products, kProductFields, "SELECT * FROM products ORDER BY name",
     "UPDATE products SET active=0 WHERE id=?1", "PRODUCTS_SAVED",
     "UPDATE products SET updated_at=CURRENT_TIMESTAMP WHERE id=?1"},
    {"suppliers", database::RecordTable::suppliers, kPartnerFields, "SELECT * FROM suppliers ORDER BY name",
     "UPDATE suppliers SET active=0 WHERE id=?1", "SUPPLIERS_SAVED", ""},
    {"warehouses", database::RecordTable::warehouses, kWarehouseFields, "SELECT * FROM warehouses ORDER BY name",
     "UPDATE warehouses SET active=0 WHERE id=?1", "WAREHOUSES_SAVED",
     "UPDATE warehouses SET updated_at=CURRENT_TIMESTAMP WHERE id=?1"},
    {"categories", database::RecordTable::categories, kCategoryFields, "SELECT * FROM categories ORDER BY name",
     "UPDATE categories SET active=0 WHERE id=?1", "CATEGORIES_SAVED", ""},
}};

}  // namespace

// Exact, case-sensitive match over the eight entries. The returned pointer is into a static array
// and stays valid for the program's lifetime.
const CatalogEntity* find_catalog_entity(std::string_view entity_name) {
  for (const CatalogEntity& entity : kEntities) {
    if (entity.name == entity_name) return &entity;
  }
  // Every caller shown turns nullptr into INVALID_INPUT.
  return nullptr;
}

}  // namespace depot
