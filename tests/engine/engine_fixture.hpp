#pragma once
// A temporary data folder opened as start-up does, with a clock the test sets,
// and short-hands for calling operations through the dispatcher.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "lib/app_state.hpp"
#include "lib/result.hpp"

namespace depot::testing {

inline constexpr const char* kAdminPassword = "motdepasse-admin";

class EngineTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  EngineResult call(std::string_view operation, Json args = Json::object(),
                    std::optional<std::string> token = std::nullopt);
  // The error of a call that must fail (an empty text when it succeeded).
  std::string error_of(std::string_view operation, Json args = Json::object(),
                       std::optional<std::string> token = std::nullopt);

  // First run with the administrator "admin" (password kAdminPassword).
  void set_up_admin();
  // Signs in and returns the token; fails the test otherwise.
  std::string sign_in(const std::string& username, const std::string& password);
  // Adds a role and an active user of it (password "motdepasse-user").
  void add_role(const std::string& id, const std::string& name, const std::string& permissions_json);
  void add_user(const std::string& id, const std::string& username, const std::string& role_id);
  void exec(const std::string& sql);
  std::int64_t count_audit(const std::string& action);

  std::filesystem::path folder;
  std::unique_ptr<AppState> state;
  std::int64_t now = 1'750'000'000;  // the engine's clock
};

}  // namespace depot::testing
