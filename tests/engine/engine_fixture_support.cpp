/*
 * Implements the EngineTest fixture. SetUp makes a temporary folder, opens the application state
 * on its data subfolder as start-up does, and points the engine's clock at the fixture's now
 * field, so a test moves time just by assigning to it. Calls go straight to dispatch_operation
 * with an optional token. The other helpers write roles, users and raw SQL directly through the
 * state's connection, without going through any operation.
 */
#include <stdlib.h>

#include "database/single_row.hpp"
#include "engine/dispatcher.hpp"
#include "engine/password.hpp"
#include "engine_fixture.hpp"
#include "lib/startup.hpp"

namespace depot::testing {

void EngineTest::SetUp() {
  std::string pattern = (std::filesystem::temp_directory_path() / "depot-engine-XXXXXX").string();
  ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
  folder = pattern;
  auto opened = open_app_state(folder / "data");
  ASSERT_TRUE(opened) << opened.error();
  state = std::move(*opened);
  // The lambda captures this and reads now on each call, so the fixture must outlive state;
  // TearDown ensures it does.
  state->clock = [this] { return now; };
}

void EngineTest::TearDown() {
  // The state, and with it the database connection, is released before its folder is removed.
  state.reset();
  std::error_code ignored;
  std::filesystem::remove_all(folder, ignored);
}

EngineResult EngineTest::call(std::string_view operation, Json args, std::optional<std::string> token) {
  return dispatch_operation(*state, token, operation, std::move(args));
}

std::string EngineTest::error_of(std::string_view operation, Json args, std::optional<std::string> token) {
  auto result = call(operation, std::move(args), std::move(token));
  // An empty text means success, so a test can compare against "" or against an error code with
  // one helper.
  return result ? std::string() : result.error();
}

void EngineTest::set_up_admin() {
  auto result = call("auth.setup", {{"username", "admin"}, {"name", "Chef de dépôt"}, {"password", kAdminPassword}});
  ASSERT_TRUE(result) << result.error();
}

std::string EngineTest::sign_in(const std::string& username, const std::string& password) {
  auto result = call("auth.login", {{"username", username}, {"password", password}});
  // EXPECT rather than ASSERT, because ASSERT can only return from a void function. On failure an
  // empty token is returned, which later calls refuse as UNAUTHORIZED.
  EXPECT_TRUE(result) << username << ": " << result.error();
  return result ? (*result)["token"].get<std::string>() : std::string();
}

void EngineTest::add_role(const std::string& id, const std::string& name, const std::string& permissions_json) {
  auto statement = state->connection.cached("INSERT INTO roles(id,name,permissions) VALUES(?1,?2,?3)");
  ASSERT_TRUE(statement);
  ASSERT_TRUE((*statement)->bind_all({id, name, permissions_json}));
  ASSERT_TRUE((*statement)->run());
}

void EngineTest::add_user(const std::string& id, const std::string& username, const std::string& role_id) {
  auto hash = hash_password("motdepasse-user");
  ASSERT_TRUE(hash);
  // Six columns by position, with the last one fixed at 1. The password hash goes in the fourth
  // column.
  auto statement = state->connection.cached("INSERT INTO users VALUES(?1,?2,?3,?4,?5,1)");
  ASSERT_TRUE(statement);
  ASSERT_TRUE((*statement)->bind_all({id, username, "User " + username, *hash, role_id}));
  ASSERT_TRUE((*statement)->run());
}

void EngineTest::exec(const std::string& sql) {
  auto done = state->connection.exec(sql);
  ASSERT_TRUE(done) << done.error().message;
}

std::int64_t EngineTest::count_audit(const std::string& action) {
  auto count = database::query_count(state->connection, "SELECT count(*) FROM audit_logs WHERE action=?1", {action});
  EXPECT_TRUE(count);
  // -1 marks a failed query and can never be confused with a real count.
  return count ? *count : -1;
}

}  // namespace depot::testing
