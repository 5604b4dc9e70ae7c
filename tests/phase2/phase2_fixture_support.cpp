/*
 * Implements the Phase2Test helpers. SetUp signs the administrator in and keeps the token in
 * admin, and every other helper goes through admin_call with that token, so SetUp must run first.
 * save, add_warehouse and add_product create records through catalog.save and return the new id,
 * and post builds one stock.post request from product and quantity pairs. A failed call is
 * recorded as a non-fatal expectation and the helper returns an empty id, so the calling test
 * keeps running.
 */
#include "phase2/phase2_fixture.hpp"

namespace depot::testing {

void Phase2Test::SetUp() {
  EngineTest::SetUp();
  set_up_admin();
  admin = sign_in("admin", kAdminPassword);
}

EngineResult Phase2Test::admin_call(std::string_view operation, Json args) {
  return call(operation, std::move(args), admin);
}

std::string Phase2Test::save(const std::string& entity, Json record) {
  auto saved = admin_call("catalog.save", {{"entity", entity}, {"record", std::move(record)}});
  EXPECT_TRUE(saved) << entity << ": " << saved.error();
  return saved ? (*saved)["id"].get<std::string>() : std::string();
}

std::string Phase2Test::add_warehouse(const std::string& name) {
  // The code is derived from the name, so "Main" gets the code "C-Main".
  return save("warehouses", {{"name", name}, {"code", "C-" + name}});
}

std::string Phase2Test::add_product(const std::string& name, Json extra) {
  Json record = {{"sku", "SKU-" + name}, {"name", name}, {"unit_id", "piece"}};
  // Keys in extra overwrite the defaults, so {"unit_id", "m"} replaces "piece".
  record.update(extra);
  return save("products", std::move(record));
}

void Phase2Test::archive(const std::string& entity, const std::string& id) {
  auto archived = admin_call("catalog.delete", {{"entity", entity}, {"id", id}});
  // A fatal assertion here returns only from this helper, not from the test that called it.
  ASSERT_TRUE(archived) << archived.error();
}

std::string Phase2Test::post(const std::string& kind, const std::string& warehouse_id,
                             std::initializer_list<std::pair<std::string, std::int64_t>> lines,
                             const std::string& date, Json extra) {
  Json json_lines = Json::array();
  for (const auto& [product, quantity] : lines) json_lines.push_back({{"product_id", product}, {"quantity", quantity}});
  Json args = {{"kind", kind},           {"date", date},       {"warehouse_id", warehouse_id},
               {"reason", "test"},       {"lines", json_lines}};
  // extra is merged last, so it can replace the fixed reason or add keys such as destination_id.
  args.update(extra);
  auto posted = admin_call("stock.post", args);
  EXPECT_TRUE(posted) << kind << ": " << posted.error();
  return posted ? (*posted)["id"].get<std::string>() : std::string();
}

}  // namespace depot::testing
