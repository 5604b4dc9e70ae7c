/*
 * Checks what catalog.list returns: which entity names it refuses and with which code, which user
 * fields it exposes, how role permissions are encoded, and that archived rows are listed in the
 * order set by each table's name collation.
 */
#include <vector>

#include "catalog/catalog_fixture.hpp"

namespace depot::testing {
namespace {

using CatalogListTest = CatalogTest;

// Keeps the order of the rows, so comparisons check the order that catalog.list returned.
std::vector<std::string> names_of(const Json& rows) {
  std::vector<std::string> names;
  for (const Json& row : rows) names.push_back(row["name"].get<std::string>());
  return names;
}

TEST_F(CatalogListTest, RefusesEntitiesOutsideTheCatalogue) {
  // Missing, blank or unknown names get INVALID_INPUT. A name that differs from an entity only by
  // case or a leading blank is answered FORBIDDEN.
  const OutcomeCase cases[] = {
      {"no entity", Json::object(), "INVALID_INPUT"},
      {"blank entity", {{"entity", "  "}}, "INVALID_INPUT"},
      // stock.view is a permission the administrator holds, but stock is no entity.
      {"held permission, no entity", {{"entity", "stock"}}, "INVALID_INPUT"},
      {"capital letter", {{"entity", "Products"}}, "FORBIDDEN"},
      {"blank before users", {{"entity", " users"}}, "FORBIDDEN"},
  };
  expect_outcomes("catalog.list", cases);
}

TEST_F(CatalogListTest, UsersNeverCarryThePasswordHash) {
  create_user("clerk", "operator");
  auto users = call("catalog.list", {{"entity", "users"}});
  ASSERT_TRUE(users.has_value()) << users.error();
  // Two users: the fixture's administrator and clerk.
  ASSERT_EQ(users->size(), 2u);
  for (const Json& user : *users) {
    EXPECT_EQ(user.size(), 5u) << user.dump();
    EXPECT_FALSE(user.contains("password_hash"));
    for (const char* key : {"id", "username", "name", "role_id", "active"}) EXPECT_TRUE(user.contains(key)) << key;
  }
}

TEST_F(CatalogListTest, RolesComeWithTheirPermissionsAsText) {
  auto roles = call("catalog.list", {{"entity", "roles"}});
  ASSERT_TRUE(roles.has_value()) << roles.error();
  EXPECT_EQ(names_of(*roles), (std::vector<std::string>{"Administrator", "Opérateur"}));
  for (const Json& role : *roles) EXPECT_TRUE(role["permissions"].is_string()) << role.dump();
  // The first role, Administrator, is stored with an empty permission list.
  EXPECT_EQ((*roles)[0]["permissions"], "[]");
}

TEST_F(CatalogListTest, ListsArchivedRowsInTheOrderOfTheNameCollation) {
  // W1 is archived first, yet it is still listed.
  const std::string archived = create_warehouse("W1");
  ASSERT_EQ(outcome("catalog.delete", {{"entity", "warehouses"}, {"id", archived}}), "ok");
  save("warehouses", {{"name", "annexe"}, {"code", "W2"}});
  save("warehouses", {{"name", "Bay"}, {"code", "W3"}});
  save("categories", {{"name", "bolts"}});
  save("categories", {{"name", "Anchors"}});

  // In byte order uppercase sorts before lowercase, so B < W < a.
  auto warehouses = call("catalog.list", {{"entity", "warehouses"}});
  ASSERT_TRUE(warehouses.has_value()) << warehouses.error();
  // Byte order: capitals first.
  EXPECT_EQ(names_of(*warehouses), (std::vector<std::string>{"Bay", "W1", "annexe"}));
  // Index 1 is the archived W1.
  EXPECT_EQ((*warehouses)[1]["active"], 0);

  auto categories = call("catalog.list", {{"entity", "categories"}});
  ASSERT_TRUE(categories.has_value()) << categories.error();
  // Declared NOCASE: letter case is ignored.
  EXPECT_EQ(names_of(*categories), (std::vector<std::string>{"Anchors", "bolts"}));
}

}  // namespace
}  // namespace depot::testing
