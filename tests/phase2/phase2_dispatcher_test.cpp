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

// The master-data import names are tried before the table and answered by
// the master-data import.
TEST_F(Phase2Dispatcher, MasterImportNamesReachTheImport) {
  for (const char* name : {"clients.template", "suppliers.template", "categories.template", "warehouses.template"}) {
    auto reply = call(name, Json::object(), admin);
    ASSERT_TRUE(reply) << name << ": " << reply.error();
    EXPECT_TRUE((*reply)["csv"].is_string()) << name;
  }
  EXPECT_EQ(error_of("warehouses.preview", Json::object(), admin), "INVALID_INPUT");
  EXPECT_EQ(error_of("clients.import", Json::object(), admin), "CONFIRM_REQUIRED");
}

}  // namespace
}  // namespace depot::testing
