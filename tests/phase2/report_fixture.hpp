#pragma once
// A signed-in administrator and helpers that build a small catalogue and
// post stock documents through the dispatcher, for the report tests.
#include <initializer_list>
#include <string>
#include <utility>

#include "engine/engine_fixture.hpp"

namespace depot::testing {

class ReportTest : public EngineTest {
 protected:
  void SetUp() override;

  // The operation with the administrator's token.
  EngineResult run(std::string_view operation, Json args = Json::object());
  // The reply of an operation that must succeed (null after a failure).
  Json reply(std::string_view operation, Json args = Json::object());
  // catalog.save of one record; its id.
  std::string save(std::string_view entity, Json record);
  std::string product(std::string_view sku, std::string_view name, Json extra = Json::object());
  // stock.post of one document with lines (product id, thousandths); its id.
  std::string post(std::string_view kind, std::string_view warehouse_id,
                   std::initializer_list<std::pair<std::string, std::int64_t>> lines,
                   std::string_view date = "2025-03-14", Json extra = Json::object());

  std::string token;
};

}  // namespace depot::testing
