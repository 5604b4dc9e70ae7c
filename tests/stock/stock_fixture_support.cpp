/*
 * Gives each stock test its own database in a fresh temporary folder, with a signed-in
 * administrator and a small catalogue seeded by raw SQL. SetUp must finish before any helper runs,
 * since every helper goes through `state_`. Operations go through the dispatcher with the saved
 * token, while `exec`, `count` and the queries built on it read and write the connection directly.
 * TearDown checks the ledger before closing the state and deleting the folder.
 */
#include "stock/stock_fixture.hpp"

#include <stdlib.h>

#include "engine/dispatcher.hpp"
#include "lib/startup.hpp"

namespace depot::testing {

void StockFixture::SetUp() {
  std::string pattern = (std::filesystem::temp_directory_path() / "depot-stock-XXXXXX").string();
  // mkdtemp replaces the XXXXXX in place inside `pattern`'s buffer, so afterwards `pattern` holds
  // the created folder's path.
  ASSERT_NE(mkdtemp(pattern.data()), nullptr);
  data_dir_ = pattern;
  auto state = open_app_state(data_dir_);
  ASSERT_TRUE(state.has_value()) << state.error();
  state_ = std::move(*state);

  // Setup runs without a token because no user exists yet; the login after it supplies the token
  // and user id that `call` relies on.
  auto setup = dispatch_operation(*state_, std::nullopt, "auth.setup",
                                  Json{{"username", "admin"}, {"name", "Admin"}, {"password", "correct horse 42"}});
  ASSERT_TRUE(setup.has_value()) << setup.error();
  auto login = dispatch_operation(*state_, std::nullopt, "auth.login",
                                  Json{{"username", "admin"}, {"password", "correct horse 42"}});
  ASSERT_TRUE(login.has_value()) << login.error();
  token_ = (*login)["token"].get<std::string>();
  admin_id_ = (*login)["user"]["id"].get<std::string>();

  // Rows are inserted directly, bypassing the dispatcher, so they add no documents or movements.
  exec("INSERT INTO warehouses(id,name,code,active) VALUES('W1','Main','W1',1),('W2','Annex','W2',1),"
       "('W3','Old','W3',0)");
  exec("INSERT INTO categories(id,name) VALUES('C1','Tools'),('C2','Empty')");
  exec("INSERT INTO products(id,sku,name,category_id,unit_id,active) VALUES"
       "('P1','SKU1','Hammer','C1','piece',1),('P2','SKU2','Anvil','C1','piece',1),"
       "('P3','SKU3','Rope',NULL,'m',1),('P4','SKU4','Retired',NULL,'piece',0)");
  exec("INSERT INTO suppliers(id,name,active) VALUES('S1','Supplier',1),('S2','Gone',0)");
  exec("INSERT INTO clients(id,name,active) VALUES('K1','Client',1)");
}

void StockFixture::TearDown() {
  // The check needs the open connection, so it runs before the reset; it is skipped when SetUp
  // stopped before a state existed.
  if (state_) expect_ledger_consistent();
  state_.reset();
  std::error_code ignored;
  // The error_code overload keeps a failed removal from throwing during teardown.
  std::filesystem::remove_all(data_dir_, ignored);
}

EngineResult StockFixture::call(std::string_view operation, const Json& args) {
  return dispatch_operation(*state_, token_, operation, args);
}

void StockFixture::exec(const std::string& sql) {
  auto done = state_->connection.exec(sql);
  ASSERT_TRUE(done.has_value()) << sql << ": " << done.error().message;
}

std::int64_t StockFixture::count(const std::string& sql) {
  auto statement = state_->connection.prepare(sql);
  EXPECT_TRUE(statement.has_value()) << sql;
  // -1 marks an unprepared query, a value no count(*) can return.
  if (!statement) return -1;
  auto row = statement->step();
  EXPECT_TRUE(row.has_value() && *row) << sql;
  return statement->column_int(0);
}

std::int64_t StockFixture::balance(const std::string& product_id, const std::string& warehouse_id) {
  // COALESCE turns a missing balance row into -1, so a pair never touched (say P1 in W3) differs
  // from one at zero.
  return count("SELECT COALESCE((SELECT quantity FROM balances WHERE product_id='" + product_id +
               "' AND warehouse_id='" + warehouse_id + "'),-1)");
}

std::int64_t StockFixture::written() {
  // Sequences add their `next` values, so consuming a number changes the total even without a new
  // row; inventory lines count only once `counted` is set.
  return count(
      "SELECT (SELECT count(*) FROM documents)+(SELECT count(*) FROM movements)+(SELECT count(*) FROM audit_logs)+"
      "(SELECT count(*) FROM document_requests)+(SELECT count(*) FROM document_metadata)+"
      "(SELECT COALESCE(sum(next),0) FROM document_sequences)+(SELECT count(*) FROM inventories)+"
      "(SELECT count(*) FROM inventory_lines WHERE counted IS NOT NULL)");
}

void StockFixture::expect_ledger_consistent() {
  EXPECT_EQ(count("SELECT count(*) FROM balances b WHERE b.quantity<>(SELECT COALESCE(sum(m.quantity),0) FROM "
                  "movements m WHERE m.product_id=b.product_id AND m.warehouse_id=b.warehouse_id)"),
            0)
      << "a balance differs from the sum of its movements";
  EXPECT_EQ(count("SELECT count(*) FROM (SELECT DISTINCT product_id,warehouse_id FROM movements) m WHERE NOT "
                  "EXISTS(SELECT 1 FROM balances b WHERE b.product_id=m.product_id AND b.warehouse_id=m.warehouse_id)"),
            0)
      << "movements without a balance row";
  // LAG defaults to 0, so each pair's first movement must start at 0; with +5 then -2, the rows
  // chain 0→5 and 5→3.
  EXPECT_EQ(count("SELECT count(*) FROM (SELECT quantity,before_quantity,after_quantity,LAG(after_quantity,1,0) "
                  "OVER (PARTITION BY product_id,warehouse_id ORDER BY rowid) AS previous FROM movements) WHERE "
                  "before_quantity<>previous OR after_quantity<>before_quantity+quantity"),
            0)
      << "a movement's before/after does not chain";
}

Json document(std::string_view kind, std::string_view warehouse_id,
              std::initializer_list<std::pair<std::string_view, std::int64_t>> lines, std::string_view date) {
  Json json_lines = Json::array();
  for (const auto& [product, quantity] : lines) json_lines.push_back({{"product_id", product}, {"quantity", quantity}});
  return Json{{"kind", kind}, {"date", date}, {"warehouse_id", warehouse_id}, {"reason", "test"}, {"lines", json_lines}};
}

}  // namespace depot::testing
