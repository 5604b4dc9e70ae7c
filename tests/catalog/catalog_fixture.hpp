#pragma once
// A fresh database with a signed-in administrator; every operation goes
// through the dispatcher as the interface sends it.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "lib/app_state.hpp"
#include "lib/result.hpp"

namespace depot::testing {

inline constexpr const char* kPassword = "correct horse battery";

// One call of an operation and the answer it must give ("ok" for success).
struct OutcomeCase {
  const char* label;
  Json args;
  const char* expected;
};

class CatalogTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Runs an operation with the given token (the administrator's by default).
  EngineResult call(std::string_view operation, Json args);
  EngineResult call_as(const std::optional<std::string>& token, std::string_view operation, Json args);
  // The error text of a call, or "ok".
  std::string outcome(std::string_view operation, Json args);
  void expect_outcomes(std::string_view operation, std::span<const OutcomeCase> cases);
  std::string outcome_as(const std::optional<std::string>& token, std::string_view operation, Json args);

  // catalog.save that must succeed; returns the record's id.
  std::string save(std::string_view entity, Json record);
  std::string sign_in(std::string_view username);
  // A user with the fixed password; `active` 1.
  std::string create_user(std::string_view username, std::string_view role_id);
  // A product of the unit `piece` with the given SKU.
  std::string create_product(std::string_view sku, std::string_view unit_id = "piece");
  std::string create_warehouse(std::string_view code);
  // Posts one movement of `quantity` (signed) through a new document, with
  // before and after quantities that agree with the current balance.
  void post_movement(const std::string& product_id, const std::string& warehouse_id, std::int64_t quantity);
  // Rows of a query run directly on the database.
  Json rows(const std::string& sql, const std::vector<database::SqlValue>& params = {});
  std::int64_t count_audit(std::string_view action, std::string_view entity_id);

  std::filesystem::path dir_;
  std::unique_ptr<AppState> state_;
  std::string admin_token_;
  std::string admin_id_;

 private:
  int documents_ = 0;
};

}  // namespace depot::testing
