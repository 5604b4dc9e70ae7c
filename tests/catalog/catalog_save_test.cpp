/*
 * Drives catalog.save through the fixture and reads the stored rows back. The tests cover refusals
 * and their codes, how each field is normalized when stored, and updates by id with one audit
 * entry per save. They also cover the guards that run when a save archives or changes a record
 * (units in use, a moved product's unit, the last administrator), password handling, and that
 * saving users or roles ends other users' sessions.
 */
#include <string>

#include "catalog/catalog_fixture.hpp"

namespace depot::testing {
namespace {

using CatalogSaveTest = CatalogTest;

// One refused save. A null record means the call is sent with no record key at all.
struct SaveCase {
  const char* label;
  const char* entity;
  Json record;
  const char* expected;
};

// A valid product record. The extra keys override or add to it: for example,
// product({{"sku","P1"}}) replaces P-NEW.
Json product(Json extra) {
  Json record = {{"sku", "P-NEW"}, {"name", "Bolt"}, {"unit_id", "piece"}};
  record.update(extra);
  return record;
}

TEST_F(CatalogSaveTest, RefusesBadRecordsWithTheirCode) {
  // An archived category and role, plus a product with SKU-1, give the cases below something to
  // point at or collide with.
  const std::string archived_category = save("categories", {{"name", "Old"}});
  ASSERT_EQ(outcome("catalog.delete", {{"entity", "categories"}, {"id", archived_category}}), "ok");
  const std::string archived_role = save("roles", {{"name", "Former"}, {"permissions", Json::array()}});
  ASSERT_EQ(outcome("catalog.delete", {{"entity", "roles"}, {"id", archived_role}}), "ok");
  create_product("SKU-1");
  // 201 bytes, one over the 200-byte limit.
  const std::string long_name(201, 'a');

  // The 2001-byte name of 'a' followed by blanks is refused even though it trims to one letter, so
  // its length is checked before trimming. 1000000000001 is 10^12 + 1. The short password has 9
  // characters and returns its message text instead of a code. ADMIN, sku-1, opérateur and PC are
  // expected to collide with existing entries regardless of case.
  const SaveCase cases[] = {
      // settings.manage is held, but settings is no catalogue entity.
      {"not an entity", "settings", {{"name", "x"}}, "INVALID_INPUT"},
      {"no record", "units", nullptr, "INVALID_INPUT"},
      {"name over 200 bytes", "units", {{"name", long_name}, {"code", "x"}}, "INVALID_INPUT"},
      {"name over 2000 bytes untrimmed", "categories", {{"name", "a" + std::string(2000, ' ')}}, "INVALID_INPUT"},
      {"unknown id", "units", {{"id", "nope"}, {"name", "x"}, {"code", "x"}}, "NOT_FOUND"},
      {"code over 80 bytes", "units", {{"name", "x"}, {"code", std::string(81, 'c')}}, "INVALID_INPUT"},
      {"notes over 2000 bytes",
       "units",
       {{"name", "x"}, {"code", "x"}, {"notes", std::string(2001, 'n')}},
       "INVALID_INPUT"},
      {"active 2", "units", {{"name", "x"}, {"code", "x"}, {"active", 2}}, "INVALID_INPUT"},
      {"active -1", "units", {{"name", "x"}, {"code", "x"}, {"active", -1}}, "INVALID_INPUT"},
      {"unit code in other case", "units", {{"name", "Pieces"}, {"code", "PC"}}, "DUPLICATE_REFERENCE"},
      {"admin role id", "roles", {{"id", "admin"}, {"name", "Boss"}, {"permissions", Json::array()}}, "RESERVED_ROLE"},
      {"administrator name", "roles", {{"name", " administrator "}, {"permissions", Json::array()}}, "RESERVED_ROLE"},
      {"permissions missing", "roles", {{"name", "Clerk"}}, "INVALID_INPUT"},
      {"permissions not texts", "roles", {{"name", "Clerk"}, {"permissions", {1}}}, "INVALID_INPUT"},
      {"unknown name before a gap",
       "roles",
       {{"name", "Clerk"}, {"permissions", {"nope", "stock.entry"}}},
       "INVALID_PERMISSION"},
      {"view missing", "roles", {{"name", "Clerk"}, {"permissions", {"stock.entry"}}}, "PERMISSION_DEPENDENCY"},
      {"role name in other case",
       "roles",
       {{"name", "opérateur"}, {"permissions", Json::array()}},
       "DUPLICATE_REFERENCE"},
      {"maximum below minimum", "products", product({{"minimum_stock", 5000}, {"maximum_stock", 4000}}),
       "INVALID_INPUT"},
      {"fractional price", "products", product({{"purchase_price", 12.5}}), "INVALID_INPUT"},
      {"negative price", "products", product({{"sale_price", -1}}), "INVALID_INPUT"},
      {"amount over 10^12", "products", product({{"minimum_stock", 1000000000001}}), "INVALID_INPUT"},
      {"price as text", "products", product({{"sale_price", "5"}}), "INVALID_INPUT"},
      {"price as boolean", "products", product({{"sale_price", true}}), "INVALID_INPUT"},
      {"barcode over 200 bytes", "products", product({{"barcode", std::string(201, '9')}}), "INVALID_INPUT"},
      // The product import refuses these, so no barcode is stored with them.
      {"barcode holding a tab", "products", product({{"barcode", "611\t02"}}), "INVALID_INPUT"},
      {"barcode holding a carriage return", "products", product({{"barcode", "611\r02"}}), "INVALID_INPUT"},
      {"no unit", "products", {{"sku", "P-NEW"}, {"name", "Bolt"}}, "INVALID_INPUT"},
      {"unit with a blank", "products", product({{"unit_id", " piece"}}), "INACTIVE_REFERENCE"},
      {"category of blanks", "products", product({{"category_id", "  "}}), "INACTIVE_REFERENCE"},
      {"archived category", "products", product({{"category_id", archived_category}}), "INACTIVE_REFERENCE"},
      {"unknown warehouse", "products", product({{"default_warehouse_id", "nowhere"}}), "INACTIVE_REFERENCE"},
      {"SKU in other case", "products", product({{"sku", "sku-1"}}), "DUPLICATE_REFERENCE"},
      {"user without password", "users", {{"username", "u1"}, {"name", "U"}, {"role_id", "operator"}}, "INVALID_INPUT"},
      {"short password",
       "users",
       {{"username", "u1"}, {"name", "U"}, {"role_id", "operator"}, {"password", "123456789"}},
       "Password must contain at least 10 characters."},
      {"archived role",
       "users",
       {{"username", "u1"}, {"name", "U"}, {"role_id", archived_role}, {"password", kPassword}},
       "INACTIVE_REFERENCE"},
      {"user name in other case",
       "users",
       {{"username", "ADMIN"}, {"name", "U"}, {"role_id", "operator"}, {"password", kPassword}},
       "DUPLICATE_REFERENCE"},
  };
  for (const SaveCase& c : cases) {
    SCOPED_TRACE(c.label);
    Json args = {{"entity", c.entity}};
    // Only a non-null record is attached, which gives the "no record" case its missing key.
    if (!c.record.is_null()) args["record"] = c.record;
    EXPECT_EQ(outcome("catalog.save", args), c.expected);
  }
  // A refused save leaves no trace.
  EXPECT_TRUE(rows("SELECT id FROM users WHERE username='u1'").empty());
  // No user case succeeds, and the fixture's admin was made by auth.setup, so no USERS_SAVED entry
  // may exist.
  EXPECT_EQ(rows("SELECT count(*) AS n FROM audit_logs WHERE action='USERS_SAVED'")[0]["n"], 0);
}

TEST_F(CatalogSaveTest, StoresEachFieldByItsRule) {
  const std::string category = save("categories", {{"name", "Fixings"}});
  // One save and the single row its query reads back; the query takes the new id as ?1.
  struct Case {
    const char* label;
    const char* entity;
    Json record;
    const char* query;  // one row, compared with `stored`
    Json stored;
  };
  // Texts are trimmed, including tabs and line ends around a barcode. A non-text email becomes
  // empty, and the text "0" leaves active at 1. Keys of other entities are ignored, and a null
  // maximum stays null. A blank barcode and an empty category become null, and a null purchase
  // price becomes 0. Permissions are stored as JSON text in the order given. " administrator " is
  // refused in the previous test, yet the longer name Administrators is accepted.
  const Case cases[] = {
      {"trimmed texts",
       "suppliers",
       {{"name", "  Acme \n"}, {"phone", " 0522 "}, {"email", 7}},
       "SELECT name,phone,email FROM suppliers WHERE id=?1",
       {{"name", "Acme"}, {"phone", "0522"}, {"email", ""}}},
      {"active true",
       "units",
       {{"name", "Sack"}, {"code", "sk"}, {"active", true}},
       "SELECT active FROM units WHERE id=?1",
       {{"active", 1}}},
      {"active false archives",
       "units",
       {{"name", "Drum"}, {"code", "dr"}, {"active", false}},
       "SELECT active FROM units WHERE id=?1",
       {{"active", 0}}},
      {"active as text",
       "units",
       {{"name", "Roll"}, {"code", "rl"}, {"active", "0"}},
       "SELECT active FROM units WHERE id=?1",
       {{"active", 1}}},
      {"keys of another entity ignored",
       "units",
       {{"name", "Tube"}, {"code", "tb"}, {"sku", "X"}},
       "SELECT name,code FROM units WHERE id=?1",
       {{"name", "Tube"}, {"code", "tb"}}},
      {"no maximum",
       "products",
       product({{"sku", "P1"}, {"minimum_stock", 5000}, {"maximum_stock", nullptr}}),
       "SELECT minimum_stock,maximum_stock FROM products WHERE id=?1",
       {{"minimum_stock", 5000}, {"maximum_stock", nullptr}}},
      {"blank barcode, empty category",
       "products",
       product({{"sku", "P2"}, {"barcode", "   "}, {"category_id", ""}}),
       "SELECT barcode,category_id FROM products WHERE id=?1",
       {{"barcode", nullptr}, {"category_id", nullptr}}},
      {"trimmed barcode, active category",
       "products",
       product({{"sku", "P3"}, {"barcode", " 611 "}, {"category_id", category}, {"purchase_price", nullptr}}),
       "SELECT barcode,category_id,purchase_price FROM products WHERE id=?1",
       {{"barcode", "611"}, {"category_id", category}, {"purchase_price", 0}}},
      {"barcode between tabs, trimmed like blanks",
       "products",
       product({{"sku", "P4"}, {"barcode", "\t612\r\n"}}),
       "SELECT barcode FROM products WHERE id=?1",
       {{"barcode", "612"}}},
      {"view with its action",
       "roles",
       {{"name", "Stores"}, {"permissions", {"stock.entry", "stock.view"}}},
       "SELECT permissions FROM roles WHERE id=?1",
       {{"permissions", R"(["stock.entry","stock.view"])"}}},
      {"area without view",
       "roles",
       {{"name", "Staff"}, {"permissions", {"users.manage"}}},
       "SELECT permissions FROM roles WHERE id=?1",
       {{"permissions", R"(["users.manage"])"}}},
      {"fourteen letters",
       "roles",
       {{"name", "Administrators"}, {"permissions", Json::array()}},
       "SELECT name FROM roles WHERE id=?1",
       {{"name", "Administrators"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // save() fails its own expectation on a refusal, and the empty id then finds no row.
    const std::string id = save(c.entity, c.record);
    const Json found = rows(c.query, {id});
    // ASSERT ends the test at the first case whose row is missing.
    ASSERT_EQ(found.size(), 1u);
    // The whole row must match, so any other normalization shows up as a difference.
    EXPECT_EQ(found[0], c.stored);
  }
}

TEST_F(CatalogSaveTest, UpdatesInPlaceAndAuditsEverySave) {
  const std::string id = create_product("P1");
  // Creating the product has already written one entry.
  ASSERT_EQ(count_audit("PRODUCTS_SAVED", id), 1);
  auto again = call("catalog.save",
                    {{"entity", "products"}, {"record", product({{"id", id}, {"sku", "P1"}, {"name", "Renamed"}})}});
  ASSERT_TRUE(again.has_value()) << again.error();
  // An update answers with the id alone.
  EXPECT_EQ(*again, Json({{"id", id}}));
  // Only one product exists, so row 0 is the updated record and not a second one.
  EXPECT_EQ(rows("SELECT name FROM products")[0]["name"], "Renamed");
  // Every save entry names the signed-in administrator as its actor.
  EXPECT_EQ(rows("SELECT DISTINCT actor_id FROM audit_logs WHERE action='PRODUCTS_SAVED'"),
            Json::array({{{"actor_id", admin_id_}}}));
  EXPECT_EQ(count_audit("PRODUCTS_SAVED", id), 2);
}

TEST_F(CatalogSaveTest, SavingWithActiveZeroRunsTheArchivingGuard) {
  // P1 uses kg, so archiving kg must be refused.
  create_product("P1", "kg");
  // Both 0 and false archive, so both run the in-use check; true, below, does not.
  for (const Json& active : {Json(0), Json(false)}) {
    SCOPED_TRACE(active.dump());
    EXPECT_EQ(outcome("catalog.save", {{"entity", "units"},
                                       {"record", {{"id", "kg"}, {"name", "Kg"}, {"code", "kg"}, {"active", active}}}}),
              "REFERENCE_IN_USE");
  }
  EXPECT_EQ(outcome("catalog.save", {{"entity", "units"},
                                     {"record", {{"id", "kg"}, {"name", "Kg"}, {"code", "kg"}, {"active", true}}}}),
            "ok");
}

TEST_F(CatalogSaveTest, AProductKeepsItsUnitOnceItHasMovements) {
  const std::string moved = create_product("P1");
  const std::string idle = create_product("P2");
  // Only the moved product has a movement.
  post_movement(moved, create_warehouse("W1"), 1000);
  // Changing the unit of the moved product is refused.
  EXPECT_EQ(outcome("catalog.save",
                    {{"entity", "products"}, {"record", product({{"id", moved}, {"sku", "P1"}, {"unit_id", "kg"}})}}),
            "REFERENCE_IN_USE");
  // Its current unit, piece from product(), is saved unchanged.
  EXPECT_EQ(outcome("catalog.save", {{"entity", "products"}, {"record", product({{"id", moved}, {"sku", "P1"}})}}),
            "ok");
  // The idle product may still change its unit.
  EXPECT_EQ(outcome("catalog.save",
                    {{"entity", "products"}, {"record", product({{"id", idle}, {"sku", "P2"}, {"unit_id", "kg"}})}}),
            "ok");
}

TEST_F(CatalogSaveTest, TheLastAdministratorStays) {
  // Has no password key, which an update accepts, as the last save shows.
  const Json self = {{"id", admin_id_}, {"username", "admin"}, {"name", "Admin"}, {"role_id", "admin"}};
  Json demoted = self;
  demoted["role_id"] = "operator";
  Json archived = self;
  archived["active"] = 0;
  // Demoting and archiving are both refused while admin is the only active administrator.
  EXPECT_EQ(outcome("catalog.save", {{"entity", "users"}, {"record", demoted}}), "LAST_ADMIN");
  EXPECT_EQ(outcome("catalog.save", {{"entity", "users"}, {"record", archived}}), "LAST_ADMIN");
  create_user("second", "admin");
  // With second active, the demotion goes through.
  EXPECT_EQ(outcome("catalog.save", {{"entity", "users"}, {"record", demoted}}), "ok");
}

TEST_F(CatalogSaveTest, PasswordsAreReplacedOnlyWhenGiven) {
  const std::string id = create_user("clerk", "operator");
  const Json record = {{"id", id}, {"username", "clerk"}, {"name", "Clerk"}, {"role_id", "operator"}};
  Json blank = record;
  blank["password"] = "   ";
  // A password made of blanks is refused rather than kept.
  EXPECT_EQ(outcome("catalog.save", {{"entity", "users"}, {"record", blank}}), "INVALID_INPUT");
  Json empty = record;
  empty["password"] = "";
  empty["password_hash"] = "forged";  // never read from a record
  // An empty password keeps the old one, and the forged hash is ignored.
  EXPECT_EQ(outcome("catalog.save", {{"entity", "users"}, {"record", empty}}), "ok");
  // sign_in uses kPassword, so a non-empty token proves that the old password survived.
  EXPECT_FALSE(sign_in("clerk").empty());

  Json changed = record;
  changed["password"] = "another long secret";
  EXPECT_EQ(outcome("catalog.save", {{"entity", "users"}, {"record", changed}}), "ok");
  // After the change, the old password no longer works.
  EXPECT_EQ(outcome_as(std::nullopt, "auth.login", {{"username", "clerk"}, {"password", kPassword}}),
            "INVALID_CREDENTIALS");
  EXPECT_EQ(outcome_as(std::nullopt, "auth.login", {{"username", "clerk"}, {"password", "another long secret"}}), "ok");
}

TEST_F(CatalogSaveTest, SavingUsersOrRolesSignsOthersOut) {
  const std::string clerk = create_user("clerk", "operator");
  create_user("boss", "admin");
  const Json clerk_record = {{"id", clerk}, {"username", "clerk"}, {"name", "Clerk"}, {"role_id", "operator"}};
  const Json role_record = {{"name", "Stores"}, {"permissions", Json::array()}};
  const Json own_record = {{"id", admin_id_}, {"username", "admin"}, {"name", "Admin"}, {"role_id", "admin"}};

  // Each pass signs clerk and boss in again, since the previous save ended their sessions.
  for (auto [entity, record] : {std::pair{"users", clerk_record}, {"roles", role_record}}) {
    SCOPED_TRACE(entity);
    const std::string clerk_token = sign_in("clerk");
    const std::string boss_token = sign_in("boss");
    // The role record has no id, so it creates a role that neither user holds.
    ASSERT_EQ(outcome("catalog.save", {{"entity", entity}, {"record", record}}), "ok");
    EXPECT_EQ(outcome_as(clerk_token, "auth.me", nullptr), "UNAUTHORIZED");
    EXPECT_EQ(outcome_as(boss_token, "auth.me", nullptr), "UNAUTHORIZED");
    // The administrator who saved keeps a working session.
    EXPECT_TRUE(call("auth.me", nullptr).has_value());
  }
  const std::string boss_token = sign_in("boss");
  // Saving one's own user record ends one's own session as well as the boss's.
  ASSERT_EQ(outcome("catalog.save", {{"entity", "users"}, {"record", own_record}}), "ok");
  EXPECT_EQ(outcome("auth.me", nullptr), "UNAUTHORIZED");
  EXPECT_EQ(outcome_as(boss_token, "auth.me", nullptr), "UNAUTHORIZED");
}

}  // namespace
}  // namespace depot::testing
