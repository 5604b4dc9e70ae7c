#pragma once
// A live database opened as start-up does, inside a data folder, with an
// administrator signed in, and a folder outside it for backup files.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "database/sqlite.hpp"
#include "database_fixture.hpp"
#include "lib/app_state.hpp"
#include "lib/result.hpp"

namespace depot::database::testing {

inline constexpr const char* kBackupAdminPassword = "motdepasse-admin";

class BackupTest : public ::testing::Test {
 protected:
  void SetUp() override;

  EngineResult call(std::string_view operation, Json args, const std::optional<std::string>& token);
  // The operation with {"path": path} by the signed-in administrator: its
  // error code, or an empty text on success.
  std::string error_of(std::string_view operation, const std::filesystem::path& path);
  std::string sign_in();
  // A backup of the live database in the outside folder.
  std::filesystem::path make_backup(const std::string& name = "backup.db");
  // The one number that `sql` yields on `connection`.
  static std::int64_t number(Connection& connection, const std::string& sql);
  std::int64_t live_number(const std::string& sql) { return number(state->connection, sql); }
  // Files of a folder, by name.
  static std::vector<std::string> file_names(const std::filesystem::path& folder);

  TempFolder root;
  std::filesystem::path data;
  std::filesystem::path outside;
  std::unique_ptr<AppState> state;
  std::string token;
  std::int64_t now = 1'750'000'000;
};

}  // namespace depot::database::testing
