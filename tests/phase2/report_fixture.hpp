#pragma once
// The administrator's fixture of the second dispatcher's tests, plus the
// reply of a report call that must succeed.
#include "phase2/phase2_fixture.hpp"

namespace depot::testing {

class ReportTest : public Phase2Test {
 protected:
  // The reply of an operation that must succeed (null after a failure).
  Json reply(std::string_view operation, Json args = Json::object()) {
    auto result = admin_call(operation, args);
    EXPECT_TRUE(result) << operation << " " << args.dump() << ": " << result.error();
    return result ? *result : Json();
  }
};

}  // namespace depot::testing
