/*
 * Runs the driver as a child process through DriverProcess and checks its line protocol: each
 * request line gets exactly one reply line, either {"ok":...} or {"err":CODE}. A line holding only
 * a "clock" key sets the engine's time, and the session test uses that to cross the idle limit.
 * Each test gets a fresh temporary folder, and the driver creates the data folder inside it at
 * start-up. finish() ends the driver and returns its exit status.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "lib/result.hpp"
#include "support/deep_json.hpp"
#include "support/driver_process.hpp"

namespace depot {
namespace {

using testing::DriverProcess;

class Driver : public ::testing::Test {
 protected:
  void SetUp() override {
    ::signal(SIGPIPE, SIG_IGN);
    std::string pattern = (std::filesystem::temp_directory_path() / "depot-driver-XXXXXX").string();
    // mkdtemp rewrites the trailing XXXXXX in place, so afterwards pattern holds the real folder
    // name.
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    folder = pattern;
  }
  void TearDown() override {
    std::error_code ignored;
    // The error_code overload keeps a failed removal from throwing during tear-down.
    std::filesystem::remove_all(folder, ignored);
  }
  std::filesystem::path folder;
};

TEST_F(Driver, AnswersOneLinePerRequest) {
  const auto data_dir = folder / "new" / "data";  // created when missing
  DriverProcess driver(data_dir);
  struct Case {
    std::string request;
    std::string reply;
  };
  const Case cases[] = {
      {R"({"operation":"app.info","args":{}})",
       R"({"ok":{"initialized":false,"name":"Korvel Depot One","productId":"KORVEL_DEPOT_ONE","version":"1.0.0"}})"},
      {R"({"token":null,"operation":"auth.me","args":null})", R"({"err":"UNAUTHORIZED"})"},
      {"not json", R"({"err":"INVALID_JSON"})"},
      {"", R"({"err":"INVALID_JSON"})"},
      {R"({"token":"abc","operation":"nope","args":{}})", R"({"err":"UNKNOWN_OPERATION"})"},
      {R"({"clock":1000})", R"({"ok":true})"},
      {R"({"clock":null})", R"({"ok":true})"},
      {R"({"clock":"soon"})", R"({"err":"INVALID_INPUT"})"},
  };
  // Streaming the request onto a failure names the case that broke. A null clock is accepted just
  // as a number is, while a text value gives INVALID_INPUT.
  for (const auto& c : cases) EXPECT_EQ(driver.send(c.request), c.reply) << c.request;
  // A request the command itself refuses answers the command's own text.
  Json missing_args = Json::parse(driver.send(R"({"operation":"auth.me"})"), nullptr, false);
  // A missing args key has no fixed code; the reply must still be an object whose err text
  // mentions args.
  ASSERT_TRUE(missing_args.is_object() && missing_args["err"].is_string());
  EXPECT_NE(missing_args["err"].get<std::string>().find("args"), std::string::npos);
  EXPECT_EQ(driver.finish(), 0);
  // The database file can exist only if start-up created both missing parent folders.
  EXPECT_TRUE(std::filesystem::exists(data_dir / "stock.db"));
}

TEST_F(Driver, TheClockDrivesTheSessionLimits) {
  DriverProcess driver(folder / "data");
  ASSERT_EQ(driver.send(R"({"operation":"auth.setup","args":{"username":"admin","name":"Chef","password":"motdepasse-admin"}})"),
            R"({"ok":{"ok":true}})");
  ASSERT_EQ(driver.send(R"({"clock":1000000})"), R"({"ok":true})");
  Json login = Json::parse(
      driver.send(R"({"operation":"auth.login","args":{"username":"admin","password":"motdepasse-admin"}})"), nullptr,
      false);
  ASSERT_TRUE(login.contains("ok")) << login.dump();
  const std::string me =
      R"({"token":")" + login["ok"]["token"].get<std::string>() + R"(","operation":"auth.me","args":{}})";

  EXPECT_EQ(Json::parse(driver.send(me), nullptr, false)["ok"]["username"], "admin");
  // Sign-in happened at 1000000. 1001800 is exactly 1800 seconds later, so the token is still
  // accepted, and that call refreshes the session.
  driver.send(R"({"clock":1001800})");
  EXPECT_EQ(Json::parse(driver.send(me), nullptr, false)["ok"]["username"], "admin");
  // 1003601 is 1801 seconds after the last use at 1001800, one past the idle limit, so the same
  // token is now refused.
  driver.send(R"({"clock":1003601})");
  EXPECT_EQ(driver.send(me), R"({"err":"UNAUTHORIZED"})");
}

// Arguments nested far deeper than any request needs: each answered with a
// code by the driver, which goes on answering.
TEST_F(Driver, DeeplyNestedArgumentsAnswerInvalidJson) {
  DriverProcess driver(folder / "data");
  ASSERT_EQ(driver.send(R"({"operation":"auth.setup","args":{"username":"admin","name":"Chef","password":"motdepasse-admin"}})"),
            R"({"ok":{"ok":true}})");
  Json login = Json::parse(
      driver.send(R"({"operation":"auth.login","args":{"username":"admin","password":"motdepasse-admin"}})"), nullptr,
      false);
  ASSERT_TRUE(login.contains("ok")) << login.dump();
  const std::string token = login["ok"]["token"].get<std::string>();

  const std::string deep_objects = testing::deeply_nested_objects(100000);
  const std::string deep_arrays = testing::deeply_nested_arrays(1000000);
  for (const char* operation : testing::kArgumentWalkingOperations) {
    for (const std::string* args : {&deep_objects, &deep_arrays}) {
      const std::string request =
          R"({"token":")" + token + R"(","operation":")" + operation + R"(","args":)" + *args + "}";
      // Each of the two shapes is sent for every argument-walking operation. Each must be answered
      // with the code rather than by ending the process.
      EXPECT_EQ(driver.send(request), R"({"err":"INVALID_JSON"})") << operation;
    }
  }
  // After every refused request the driver is still answering and the session still holds.
  EXPECT_EQ(Json::parse(driver.send(R"({"token":")" + token + R"(","operation":"auth.me","args":{}})"), nullptr,
                        false)["ok"]["username"],
            "admin");
  EXPECT_EQ(driver.finish(), 0);
}

TEST_F(Driver, StartUpFailureExitsWithTheCode) {
  std::ofstream(folder / "plain-file") << "x";
  DriverProcess driver(folder / "plain-file" / "data");
  // The data folder's parent is a plain file, so storage cannot be opened. The driver writes one
  // error line without reading any request and exits with status 1.
  EXPECT_EQ(driver.read_line(), R"({"err":"STORAGE_ERROR"})");
  EXPECT_EQ(driver.finish(), 1);
}

}  // namespace
}  // namespace depot
