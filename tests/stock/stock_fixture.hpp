#pragma once
// A fresh database per test with a signed-in administrator and a small
// catalogue written directly with SQL: warehouses W1, W2 (active) and W3
// (archived); products P1, P2, P3 (active, category C1 for P1 and P2) and P4
// (archived); supplier S1 and client K1.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "lib/app_state.hpp"
#include "lib/result.hpp"

namespace depot::testing {

class StockFixture : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // One operation through the dispatcher with the administrator's token.
  EngineResult call(std::string_view operation, const Json& args);
  // stock.post of a minimal entry/exit/... built from the given parts.
  EngineResult post(const Json& document) { return call("stock.post", document); }

  void exec(const std::string& sql);
  std::int64_t count(const std::string& sql);  // first column of the first row
  std::int64_t balance(const std::string& product_id, const std::string& warehouse_id);
  // Rows in documents + movements + audit_logs + document_requests +
  // document_metadata + document_sequences' counters: any write changes it.
  std::int64_t written();

  // Each balance equals the sum of its movements, each movement's before and
  // after chain with its predecessor of the same pair, and no pair with
  // movements lacks a balance row.
  void expect_ledger_consistent();

  std::filesystem::path data_dir_;
  std::unique_ptr<AppState> state_;
  std::string token_;
  std::string admin_id_;
};

// The error text of a failed result, empty for a success (for messages).
inline std::string error_of(const EngineResult& result) { return result ? std::string() : result.error(); }

// A document's JSON arguments: one line per (product, quantity).
Json document(std::string_view kind, std::string_view warehouse_id,
              std::initializer_list<std::pair<std::string_view, std::int64_t>> lines,
              std::string_view date = "2025-03-14");

}  // namespace depot::testing
