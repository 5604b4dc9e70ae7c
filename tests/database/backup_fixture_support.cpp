/*
 * Implements the BackupTest fixture. SetUp opens the app state inside root/data as start-up does,
 * fixes its clock at now, creates the admin account and keeps a token for it. The other helpers
 * build on call, which dispatches operations against that state.
 */
#include <algorithm>

#include "backup_fixture.hpp"
#include "database/single_row.hpp"
#include "engine/dispatcher.hpp"
#include "lib/startup.hpp"

namespace depot::database::testing {

void BackupTest::SetUp() {
  data = root.file("data");
  outside = root.file("outside");
  std::filesystem::create_directories(outside);
  auto opened = open_app_state(data);
  ASSERT_TRUE(opened) << opened.error();
  state = std::move(*opened);
  // The clock reads the member now each time it is called, so a test that changes now moves the
  // engine's time.
  state->clock = [this] { return now; };
  auto setup = call("auth.setup",
                    {{"username", "admin"}, {"name", "Chef de dépôt"}, {"password", kBackupAdminPassword}},
                    std::nullopt);
  ASSERT_TRUE(setup) << setup.error();
  token = sign_in();
}

EngineResult BackupTest::call(std::string_view operation, Json args, const std::optional<std::string>& with) {
  return dispatch_operation(*state, with, operation, std::move(args));
}

std::string BackupTest::error_of(std::string_view operation, const std::filesystem::path& path) {
  auto result = call(operation, {{"path", path.string()}}, token);
  // On success this returns an empty string, so tests can compare it against the empty string that
  // means success.
  return result ? std::string() : result.error();
}

std::string BackupTest::sign_in() {
  auto result = call("auth.login", {{"username", "admin"}, {"password", kBackupAdminPassword}}, std::nullopt);
  EXPECT_TRUE(result) << result.error();
  return result ? (*result)["token"].get<std::string>() : std::string();
}

std::filesystem::path BackupTest::make_backup(const std::string& name) {
  const auto path = outside / name;
  EXPECT_EQ(error_of("backup.create", path), "");
  return path;
}

std::int64_t BackupTest::number(Connection& connection, const std::string& sql) {
  auto value = query_single_row<std::int64_t>(connection, sql, {});
  EXPECT_TRUE(value && *value) << sql;
  // When the query yields no row, this fails the expectation and returns -1.
  return value && *value ? std::get<0>(**value) : -1;
}

std::vector<std::string> BackupTest::file_names(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename());
  // The names are sorted so that tests can compare lists without depending on directory order.
  std::ranges::sort(names);
  return names;
}

}  // namespace depot::database::testing
