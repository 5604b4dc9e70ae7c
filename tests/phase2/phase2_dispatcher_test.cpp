#include <gtest/gtest.h>

#include "engine/engine_fixture.hpp"

namespace depot::testing {
namespace {

class Phase2Dispatcher : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    set_up_admin();
    admin = sign_in("admin", kAdminPassword);
  }
  std::string admin;
};

// Names that pass the permission check but have no handler here: the
// master-data imports, tried before the table.
TEST_F(Phase2Dispatcher, NamesWithoutHandlerAnswerUnknown) {
  for (const char* name : {"clients.import", "suppliers.preview", "categories.template", "warehouses.import",
                           "warehouses.preview", "warehouses.template"}) {
    EXPECT_EQ(error_of(name, Json::object(), admin), "UNKNOWN_OPERATION") << name;
  }
}

}  // namespace
}  // namespace depot::testing
