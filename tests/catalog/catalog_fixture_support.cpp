/*
 * Gives each test its own temporary directory and application state, with a first administrator
 * made by auth.setup and signed in. Its helpers send operations through dispatch_operation or run
 * SQL straight on the connection. The token picks the caller: the administrator's by default,
 * another user's from sign_in, or none for the sign-in operations. Helpers that must succeed
 * report a failure as a non-fatal expectation and return an empty value, so the test goes on and
 * fails on its later checks.
 */
#include <cstdlib>

#include "catalog/catalog_fixture.hpp"
#include "engine/dispatcher.hpp"
#include "engine/helpers.hpp"
#include "lib/startup.hpp"

namespace depot::testing {

void CatalogTest::SetUp() {
  std::string pattern = (std::filesystem::temp_directory_path() / "catalog-test-XXXXXX").string();
  // mkdtemp rewrites the trailing XXXXXX in place, so pattern then holds the path of the created
  // directory.
  ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
  dir_ = pattern;
  auto state = open_app_state(dir_);
  ASSERT_TRUE(state.has_value()) << state.error();
  state_ = std::move(*state);
  // No token is sent; auth.setup makes the admin account that every test signs in as.
  auto setup = call_as(std::nullopt, "auth.setup", {{"username", "admin"}, {"name", "Admin"}, {"password", kPassword}});
  ASSERT_TRUE(setup.has_value()) << setup.error();
  auto login = call_as(std::nullopt, "auth.login", {{"username", "admin"}, {"password", kPassword}});
  ASSERT_TRUE(login.has_value()) << login.error();
  admin_token_ = (*login)["token"].get<std::string>();
  admin_id_ = (*login)["user"]["id"].get<std::string>();
}

void CatalogTest::TearDown() {
  // The state is released before its directory is removed, and errors from the removal are ignored
  // rather than thrown.
  state_.reset();
  std::error_code ignored;
  std::filesystem::remove_all(dir_, ignored);
}

EngineResult CatalogTest::call(std::string_view operation, Json args) {
  return call_as(admin_token_, operation, std::move(args));
}

EngineResult CatalogTest::call_as(const std::optional<std::string>& token, std::string_view operation, Json args) {
  return dispatch_operation(*state_, token, operation, std::move(args));
}

std::string CatalogTest::outcome(std::string_view operation, Json args) {
  return outcome_as(admin_token_, operation, std::move(args));
}

void CatalogTest::expect_outcomes(std::string_view operation, std::span<const OutcomeCase> cases) {
  for (const OutcomeCase& c : cases) {
    SCOPED_TRACE(c.label);
    // All cases share one database, so a case sees any change that earlier cases made.
    EXPECT_EQ(outcome(operation, c.args), c.expected);
  }
}

std::string CatalogTest::outcome_as(const std::optional<std::string>& token, std::string_view operation, Json args) {
  auto result = call_as(token, operation, std::move(args));
  // An error result becomes its text, so an expected code such as INVALID_INPUT is compared as a
  // string.
  return result ? "ok" : result.error();
}

std::string CatalogTest::save(std::string_view entity, Json record) {
  auto result = call("catalog.save", {{"entity", entity}, {"record", std::move(record)}});
  EXPECT_TRUE(result.has_value()) << entity << ": " << result.error();
  // On failure an empty id is returned, after the failed expectation.
  return result ? (*result)["id"].get<std::string>() : std::string();
}

std::string CatalogTest::sign_in(std::string_view username) {
  auto login = call_as(std::nullopt, "auth.login", {{"username", username}, {"password", kPassword}});
  EXPECT_TRUE(login.has_value()) << username << ": " << login.error();
  return login ? (*login)["token"].get<std::string>() : std::string();
}

std::string CatalogTest::create_user(std::string_view username, std::string_view role_id) {
  return save("users", {{"username", username}, {"name", username}, {"role_id", role_id}, {"password", kPassword}});
}

std::string CatalogTest::create_product(std::string_view sku, std::string_view unit_id) {
  return save("products", {{"sku", sku}, {"name", sku}, {"unit_id", unit_id}});
}

std::string CatalogTest::create_warehouse(std::string_view code) {
  return save("warehouses", {{"name", code}, {"code", code}});
}

void CatalogTest::post_movement(const std::string& product_id, const std::string& warehouse_id, std::int64_t quantity) {
  const Json balance =
      rows("SELECT quantity FROM balances WHERE product_id=?1 AND warehouse_id=?2", {product_id, warehouse_id});
  // A missing balance row counts as 0. For example, a balance of 2500 and a quantity of -2500 give
  // before 2500 and after 0.
  const std::int64_t before = balance.empty() ? 0 : balance[0]["quantity"].get<std::int64_t>();
  const std::string document_id = *new_id();
  // A per-test counter gives each document its own reference: TEST-1, TEST-2 and so on.
  const std::string reference = "TEST-" + std::to_string(++documents_);
  // The document and the movement are written by SQL rather than through an operation, with a
  // fixed date and the administrator as operator.
  rows(
      "INSERT INTO documents(id,reference,kind,reason,date,warehouse_id,operator_id) "
      "VALUES(?1,?2,'adjustment','test','2026-01-01',?3,?4)",
      {document_id, reference, warehouse_id, admin_id_});
  rows(
      "INSERT INTO movements(id,document_id,product_id,warehouse_id,kind,quantity,before_quantity,after_quantity) "
      "VALUES(?1,?2,?3,?4,'adjustment',?5,?6,?7)",
      {*new_id(), document_id, product_id, warehouse_id, quantity, before, before + quantity});
}

Json CatalogTest::rows(const std::string& sql, const std::vector<database::SqlValue>& params) {
  auto result = query_json(state_->connection, sql, params);
  EXPECT_TRUE(result.has_value()) << sql << ": " << result.error();
  // A failed query yields an empty array, after the failed expectation.
  return result ? *result : Json::array();
}

std::int64_t CatalogTest::count_audit(std::string_view action, std::string_view entity_id) {
  const Json found = rows("SELECT count(*) AS n FROM audit_logs WHERE action=?1 AND entity_id=?2",
                          {std::string(action), std::string(entity_id)});
  // count(*) returns one row, so index 0 is present whenever the query runs.
  return found[0]["n"].get<std::int64_t>();
}

}  // namespace depot::testing
