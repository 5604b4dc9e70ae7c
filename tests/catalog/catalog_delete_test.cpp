/*
 * Each test drives catalog.delete through the shared fixture and reads the database to check what
 * it left. Archiving sets a record's active flag to 0 and writes a CATALOG_ARCHIVED audit entry.
 * The tests show what blocks it (stock, active users or products, the reserved admin role, the
 * last administrator) and that a refused call writes no entry.
 */
#include "catalog/catalog_fixture.hpp"

namespace depot::testing {
namespace {

class CatalogDeleteTest : public CatalogTest {
 protected:
  // Returns "ok" or the error code that catalog.delete gives for one record.
  std::string archive(const char* entity, const std::string& id) {
    return outcome("catalog.delete", {{"entity", entity}, {"id", id}});
  }
};

TEST_F(CatalogDeleteTest, RefusesWhatCannotBeArchived) {
  create_user("clerk", "operator");
  const std::string stocked = create_warehouse("W1");
  const std::string product = create_product("P1", "kg");
  // 2500 units in W1 give both the warehouse and the product a nonzero balance, so both of their
  // cases below are refused.
  post_movement(product, stocked, 2500);
  // The id " admin " carries blanks, and the reserve is still expected to hold.
  const OutcomeCase cases[] = {
      {"not an entity", {{"entity", "settings"}, {"id", "x"}}, "INVALID_INPUT"},
      {"no id", {{"entity", "units"}}, "INVALID_INPUT"},
      {"admin role, even unused", {{"entity", "roles"}, {"id", " admin "}}, "RESERVED_ROLE"},
      {"role of an active user", {{"entity", "roles"}, {"id", "operator"}}, "REFERENCE_IN_USE"},
      {"unit of an active product", {{"entity", "units"}, {"id", "kg"}}, "REFERENCE_IN_USE"},
      {"warehouse holding stock", {{"entity", "warehouses"}, {"id", stocked}}, "REFERENCE_IN_USE"},
      {"product with stock", {{"entity", "products"}, {"id", product}}, "REFERENCE_IN_USE"},
      {"the only administrator", {{"entity", "users"}, {"id", admin_id_}}, "LAST_ADMIN"},
      {"unknown id", {{"entity", "clients"}, {"id", "nobody"}}, "NOT_FOUND"},
  };
  expect_outcomes("catalog.delete", cases);
  // None of the refusals above may leave an audit entry.
  EXPECT_EQ(rows("SELECT count(*) AS n FROM audit_logs WHERE action='CATALOG_ARCHIVED'")[0]["n"], 0);
}

TEST_F(CatalogDeleteTest, ArchivesOnceNothingDependsOnTheRecord) {
  const std::string warehouse = create_warehouse("W1");
  const std::string product = create_product("P1", "kg");
  post_movement(product, warehouse, 2500);
  // The second movement starts from before 2500 and ends at after 0.
  post_movement(product, warehouse, -2500);
  // A balance row at 0 does not hold the warehouse or the product.
  EXPECT_EQ(archive("warehouses", warehouse), "ok");
  EXPECT_EQ(archive("products", product), "ok");
  // Only archived products use the unit now.
  EXPECT_EQ(archive("units", "kg"), "ok");

  EXPECT_EQ(rows("SELECT active FROM warehouses WHERE id=?1", {warehouse})[0]["active"], 0);
  EXPECT_EQ(rows("SELECT active FROM units WHERE id='kg'")[0]["active"], 0);
  EXPECT_EQ(count_audit("CATALOG_ARCHIVED", product), 1);
}

// Archiving a record that is already archived still answers ok, and each call is audited.
TEST_F(CatalogDeleteTest, ArchivingTwiceWritesTwoEntries) {
  const std::string client = save("clients", {{"name", "Shop"}});
  EXPECT_EQ(archive("clients", client), "ok");
  EXPECT_EQ(archive("clients", client), "ok");
  EXPECT_EQ(count_audit("CATALOG_ARCHIVED", client), 2);
}

TEST_F(CatalogDeleteTest, KeepsOneActiveAdministratorAndSignsArchivedUsersOut) {
  const std::string second = create_user("second", "admin");
  const std::string second_token = sign_in("second");
  EXPECT_EQ(archive("users", second), "ok");
  // The archived user's token is refused from then on.
  EXPECT_EQ(outcome_as(second_token, "auth.me", nullptr), "UNAUTHORIZED");
  // With second archived, the fixture's admin is the only active administrator again.
  EXPECT_EQ(archive("users", admin_id_), "LAST_ADMIN");

  // With another administrator active, one may archive oneself and is signed out.
  create_user("third", "admin");
  EXPECT_EQ(archive("users", admin_id_), "ok");
  EXPECT_EQ(outcome("auth.me", nullptr), "UNAUTHORIZED");
}

}  // namespace
}  // namespace depot::testing
