#pragma once
// An administrator's session over a fresh database, with short-hands that
// build catalogue and stock fixtures through the operations themselves.
#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>

#include "engine/engine_fixture.hpp"

namespace depot::testing {

class Phase2Test : public EngineTest {
 protected:
  void SetUp() override;

  // The call as the administrator.
  EngineResult admin_call(std::string_view operation, Json args = Json::object());
  // catalog.save of a new record; returns its id.
  std::string save(const std::string& entity, Json record);
  std::string add_warehouse(const std::string& name);
  std::string add_product(const std::string& name, Json extra = Json::object());
  void archive(const std::string& entity, const std::string& id);
  // stock.post of one document of the given kind into (or out of) a warehouse;
  // the document's id.
  std::string post(const std::string& kind, const std::string& warehouse_id,
            std::initializer_list<std::pair<std::string, std::int64_t>> lines, const std::string& date,
            Json extra = Json::object());

  std::string admin;
};

}  // namespace depot::testing
