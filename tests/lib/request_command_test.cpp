/*
 * Drives the request entry points against a real app state opened in a new temporary folder.
 * handle_stock_request takes the raw request text and returns a CommandReply whose ok flag and
 * body the tests check. handle_app_command routes the named commands and hands its reply to a
 * callback. The tests cover argument decoding, a poisoned or out-of-memory state, which command
 * names are claimed, deep nesting, and the document command's own decoding. Each test starts from
 * a state with no administrator set up.
 */
#include "lib/request_command.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <new>

#include "lib/app_commands.hpp"
#include "lib/startup.hpp"
#include "support/deep_json.hpp"

namespace depot {
namespace {

class RequestCommand : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp fills in the XXXXXX of this local array; open_app_state then creates the "data"
    // folder inside it.
    char pattern[] = "/tmp/depotone-request-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    folder = pattern;
    auto state = open_app_state(folder / "data");
    ASSERT_TRUE(state) << state.error();
    shared = std::make_unique<SharedAppState>(std::move(*state));
  }
  void TearDown() override {
    // The shared state is destroyed before its folder is removed.
    shared.reset();
    std::filesystem::remove_all(folder);
  }

  std::filesystem::path folder;
  std::unique_ptr<SharedAppState> shared;
};

TEST_F(RequestCommand, DecodesItsArgumentsBeforeAnyOperationRuns) {
  struct Case {
    const char* arguments;
    bool ok;
    const char* answer;  // the reply, or a part of the rejection text
  };
  // Requests that need no session (app.info) pass with a null or missing token and with null args.
  // Operations that need one answer UNAUTHORIZED, including with an empty token.
  const Case cases[] = {
      {R"({"operation": "app.info", "args": {}})", true, R"("initialized":false)"},
      {R"({"token": null, "operation": "app.info", "args": {}})", true, R"("initialized":false)"},
      {R"({"operation": "app.info", "args": null})", true, R"("initialized":false)"},
      {R"({"operation": "auth.me", "args": {}})", false, "UNAUTHORIZED"},
      {R"({"token": "", "operation": "auth.me", "args": {}})", false, "UNAUTHORIZED"},
      {R"({"operation": "auth.login", "args": null})", false, "INVALID_INPUT"},
      {R"({"operation": "no.such", "args": {}})", false, "UNKNOWN_OPERATION"},
      // The shell's own rejections name the argument.
      {R"({"operation": "app.info"})", false, "missing required key args"},
      {R"({"args": {}})", false, "missing required key operation"},
      {R"({"token": 7, "operation": "app.info", "args": {}})", false, "`token`"},
      {R"({"operation": ["app.info"], "args": {}})", false, "`operation`"},
      {R"([])", false, "expected a JSON object"},
      {"{\"operation\": \"app.\xff\", \"args\": {}}", false, "expected a JSON object"},
      {"", false, "expected a JSON object"},
  };
  for (const Case& c : cases) {
    CommandReply reply = handle_stock_request(*shared, c.arguments);
    EXPECT_EQ(reply.ok, c.ok) << c.arguments << " -> " << reply.body;
    EXPECT_NE(reply.body.find(c.answer), std::string::npos) << c.arguments << " -> " << reply.body;
  }
}

TEST_F(RequestCommand, APoisonedStateAnswersStorageErrorForEveryLaterRequest) {
  // with_lock returns a false value when its callback throws. A runtime_error marks the state
  // poisoned, and from then on even app.info, which needs no session, answers only STORAGE_ERROR.
  EXPECT_FALSE(shared->with_lock([](AppState&) { throw std::runtime_error("broken"); }));
  for (const char* arguments : {R"({"operation": "app.info", "args": {}})", R"({"operation": "auth.me", "args": {}})"}) {
    CommandReply reply = handle_stock_request(*shared, arguments);
    EXPECT_FALSE(reply.ok);
    EXPECT_EQ(reply.body, "STORAGE_ERROR");
  }
}

// Memory running out fails the one request it happens in: the state stays
// usable for the next.
TEST_F(RequestCommand, ARequestThatRunsOutOfMemoryFailsAlone) {
  // bad_alloc also makes with_lock fail, but, unlike runtime_error, it leaves the state
  // unpoisoned.
  EXPECT_FALSE(shared->with_lock([](AppState&) { throw std::bad_alloc(); }));
  EXPECT_FALSE(shared->poisoned());
  CommandReply reply = handle_stock_request(*shared, R"({"operation": "app.info", "args": {}})");
  EXPECT_TRUE(reply.ok) << reply.body;
}

TEST_F(RequestCommand, AppCommandsAnswerTheirNamesOnly) {
  std::optional<CommandReply> reply;
  // The callback keeps the last reply, so the test can see both whether a reply came and what it
  // was.
  auto keep = [&](CommandReply r) { reply = std::move(r); };
  EXPECT_TRUE(handle_app_command(*shared, "stock_request", R"({"operation": "app.info", "args": {}})", keep));
  ASSERT_TRUE(reply && reply->ok);
  // stock_document is claimed and decoded, then refused for lack of a session.
  EXPECT_TRUE(handle_app_command(*shared, "stock_document", R"({"token": null, "args": {}, "action": "pdf"})", keep));
  EXPECT_EQ(reply->body, "UNAUTHORIZED");
  reply.reset();
  // A name outside the app's own commands returns false and never calls the callback.
  EXPECT_FALSE(handle_app_command(*shared, "plugin:dialog|open", "{}", keep));
  EXPECT_FALSE(reply);
  EXPECT_EQ(unknown_command_message("nope"), "command nope not found");
}

// The operations that copy or walk their arguments: deep arguments must be
// refused before any of them sees them, and the process must go on.
TEST_F(RequestCommand, DeeplyNestedArgumentsAreRefusedUnread) {
  // 100000 levels of objects and 1000000 levels of arrays are both far past any nesting the
  // requests accept.
  const std::string deep_objects = testing::deeply_nested_objects(100000);
  const std::string deep_arrays = testing::deeply_nested_arrays(1000000);
  for (const char* operation : testing::kArgumentWalkingOperations) {
    for (const std::string* args : {&deep_objects, &deep_arrays}) {
      const std::string request = std::string(R"({"operation":")") + operation + R"(","args":)" + *args + "}";
      const CommandReply reply = handle_stock_request(*shared, request);
      EXPECT_FALSE(reply.ok) << operation;
      EXPECT_EQ(reply.body, "INVALID_JSON") << operation;
    }
  }
  std::optional<CommandReply> document;
  // The document command applies the same depth check to its own arguments.
  EXPECT_TRUE(handle_app_command(*shared, "stock_document", R"({"args":)" + deep_arrays + "}",
                                 [&](CommandReply r) { document = std::move(r); }));
  ASSERT_TRUE(document);
  EXPECT_EQ(document->body, "INVALID_JSON");
  // After all these refusals the state still answers an ordinary request.
  EXPECT_TRUE(handle_stock_request(*shared, R"({"operation": "app.info", "args": {}})").ok);
}

TEST_F(RequestCommand, TheDocumentCommandDecodesItsArgumentsFirst) {
  struct Case {
    const char* arguments;
    const char* answer;  // a part of the rejection text
  };
  // Structural faults name the key or the expected object. Once decoded, an unknown action in
  // lower case is FORBIDDEN even without a session, while "print" without a token is UNAUTHORIZED.
  const Case cases[] = {
      {R"({"token": null, "args": {}})", "missing required key action"},
      {R"({"token": null, "action": "pdf"})", "missing required key args"},
      {R"({"args": {}, "action": 1})", "`action`"},
      {R"({"token": 7, "args": {}, "action": "pdf"})", "`token`"},
      {R"("pdf")", "expected a JSON object"},
      // Decoded: the job itself refuses.
      {R"({"args": {}, "action": "preview"})", "FORBIDDEN"},
      {R"({"args": {}, "action": "print"})", "UNAUTHORIZED"},
  };
  for (const Case& c : cases) {
    std::optional<CommandReply> reply;
    handle_app_command(*shared, "stock_document", c.arguments, [&](CommandReply r) { reply = std::move(r); });
    ASSERT_TRUE(reply) << c.arguments;
    EXPECT_FALSE(reply->ok) << c.arguments;
    EXPECT_NE(reply->body.find(c.answer), std::string::npos) << c.arguments << " -> " << reply->body;
  }
}

}  // namespace
}  // namespace depot
