/*
 * Defines the report fixture's members. SetUp prepares the engine, creates the administrator and
 * signs in, keeping the token that run passes with every call. reply, save, product and post all
 * build on run, so they work only after SetUp. save and post return the new record's id, or an
 * empty string when the reply carries none.
 */
#include "phase2/report_fixture.hpp"

namespace depot::testing {

void ReportTest::SetUp() {
  EngineTest::SetUp();
  set_up_admin();
  token = sign_in("admin", kAdminPassword);
}

EngineResult ReportTest::run(std::string_view operation, Json args) { return call(operation, std::move(args), token); }

Json ReportTest::reply(std::string_view operation, Json args) {
  auto result = run(operation, args);
  EXPECT_TRUE(result) << operation << " " << args.dump() << ": " << result.error();
  return result ? *result : Json();
}

std::string ReportTest::save(std::string_view entity, Json record) {
  Json saved = reply("catalog.save", {{"entity", entity}, {"record", std::move(record)}});
  return saved.is_object() ? saved["id"].get<std::string>() : std::string();
}

std::string ReportTest::product(std::string_view sku, std::string_view name, Json extra) {
  Json record{{"sku", sku}, {"name", name}, {"unit_id", "piece"}};
  // The extra fields are merged last, so they can replace the sku, name or unit_id.
  record.update(extra);
  return save("products", std::move(record));
}

std::string ReportTest::post(std::string_view kind, std::string_view warehouse_id,
                             std::initializer_list<std::pair<std::string, std::int64_t>> lines, std::string_view date,
                             Json extra) {
  Json json_lines = Json::array();
  for (const auto& [product_id, quantity] : lines) json_lines.push_back({{"product_id", product_id}, {"quantity", quantity}});
  Json args{{"kind", kind}, {"date", date}, {"warehouse_id", warehouse_id}, {"reason", "test"}, {"lines", json_lines}};
  // The extra fields may override any argument, including the fixed reason "test".
  args.update(extra);
  Json posted = reply("stock.post", std::move(args));
  return posted.is_object() && posted.contains("id") ? posted["id"].get<std::string>() : std::string();
}

}  // namespace depot::testing
