/*
 * SetUp runs in a fixed order: the engine's own SetUp, then the administrator is set up and signed
 * in, and only then are the two warehouses saved, because every short-hand goes through admin,
 * which sends the stored token. save, and through it warehouse and product, records a non-fatal
 * expectation on failure and returns an empty id, so a broken setup shows both as a message and as
 * empty ids in later calls. count and balance skip the dispatcher and read the database connection
 * directly.
 */
#pragma once
// The engine fixture with a signed-in administrator and short-hands that build
// a catalogue and post documents through the dispatcher, as the interface does;
// two warehouses, MAIN and ANNEX, are there from the start.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "database/single_row.hpp"
#include "engine/engine_fixture.hpp"

namespace depot::testing {

struct LineSpec {
  std::string product_id;
  std::int64_t quantity;
};

class StockToolsTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    set_up_admin();
    token = sign_in("admin", kAdminPassword);
    main = warehouse("MAIN");
    annex = warehouse("ANNEX");
  }

  EngineResult admin(std::string_view operation, Json args) { return call(operation, std::move(args), token); }
  std::string admin_error(std::string_view operation, Json args) {
    auto result = admin(operation, std::move(args));
    // Empty on success, otherwise the error code, so a test can compare it directly with a code
    // such as "INVALID_INPUT".
    return result ? std::string() : result.error();
  }

  // catalog.save; the new record's id.
  std::string save(std::string_view entity, Json record) {
    auto result = admin("catalog.save", {{"entity", entity}, {"record", std::move(record)}});
    EXPECT_TRUE(result) << entity << ": " << result.error();
    // Failure is non-fatal: the test goes on with an empty id, which later calls refuse.
    return result ? (*result)["id"].get<std::string>() : std::string();
  }
  std::string warehouse(std::string_view code) { return save("warehouses", {{"name", code}, {"code", code}}); }
  std::string product(std::string_view sku, Json extra = Json::object()) {
    Json record = {{"sku", sku}, {"name", sku}, {"unit_id", "piece"}};
    // update lets extra replace the defaults key by key, so {"unit_id":"kg"} replaces "piece"
    // while sku and name stay.
    record.update(extra);
    return save("products", std::move(record));
  }

  // stock.post; the reply ({id, reference}) of a success.
  Json post(std::string_view kind, const std::string& warehouse_id, const std::vector<LineSpec>& lines,
            Json extra = Json::object()) {
    Json json_lines = Json::array();
    for (const auto& line : lines) json_lines.push_back({{"product_id", line.product_id}, {"quantity", line.quantity}});
    Json args = {{"kind", kind}, {"date", "2025-03-14"}, {"warehouse_id", warehouse_id}, {"reason", "test"},
                 {"lines", json_lines}};
    // Applied after the defaults, so extra can replace the fixed date or reason as well as add
    // keys such as a destination.
    args.update(extra);
    auto result = admin("stock.post", std::move(args));
    EXPECT_TRUE(result) << kind << ": " << result.error();
    return result ? *result : Json();
  }

  std::int64_t count(const std::string& sql) {
    auto value = database::query_count(state->connection, sql, {});
    EXPECT_TRUE(value) << sql;
    // Returns -1 on failure, a value no row count or balance here can reach, so the mismatch shows
    // in the calling expectation too.
    return value ? *value : -1;
  }
  std::int64_t balance(const std::string& product_id, const std::string& warehouse_id) {
    // COALESCE makes a product that has never had a balance row in that warehouse read as 0, not
    // as a failed query.
    return count("SELECT COALESCE((SELECT quantity FROM balances WHERE product_id='" + product_id +
                 "' AND warehouse_id='" + warehouse_id + "'),0)");
  }

  std::string token;
  std::string main, annex;  // two active warehouses
};

}  // namespace depot::testing
