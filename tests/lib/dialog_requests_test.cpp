/*
 * Checks how dialog requests are decoded. parse_file_dialog turns the options of an open or save
 * command into a request, and the tests read back its flags, filters, default path and title.
 * check_dialog_arguments rejects malformed arguments with an error text that names the bad member.
 * parse_message_dialog fills in defaults for the kind and the labels. with_filter_extension
 * decides which extension a chosen save name gets. Each result is tested for truth, and error()
 * holds the rejection text.
 */
#include "lib/dialog_requests.hpp"

#include <gtest/gtest.h>

namespace depot {
namespace {

TEST(DialogRequests, DecodesFileDialogOptions) {
  auto open = parse_file_dialog(kDialogOpen, Json::parse(R"({"options": {"multiple": true, "directory": null,
      "filters": [{"name": "CSV", "extensions": ["csv", "txt"]}], "defaultPath": "/tmp/a.csv", "title": "Import"}})"));
  // The rejection text is streamed so a failure shows why the options were refused.
  ASSERT_TRUE(open) << open.error();
  EXPECT_FALSE(open->save);
  EXPECT_TRUE(open->multiple);
  // A null "directory" decodes as false rather than being refused.
  EXPECT_FALSE(open->directory);
  ASSERT_EQ(open->filters.size(), 1u);
  EXPECT_EQ(open->filters[0].name, "CSV");
  EXPECT_EQ(open->filters[0].extensions, (std::vector<std::string>{"csv", "txt"}));
  EXPECT_EQ(open->default_path, "/tmp/a.csv");
  EXPECT_EQ(open->title, "Import");

  // A save dialog never selects several files or a folder.
  auto save = parse_file_dialog(kDialogSave, Json::parse(R"({"options": {"multiple": true, "defaultPath": "x.csv"}})"));
  ASSERT_TRUE(save) << save.error();
  EXPECT_TRUE(save->save);
  EXPECT_FALSE(save->multiple);

  // No options, null options and empty options are all accepted, and each gives a request with no
  // filters.
  for (const char* bare : {R"({})", R"({"options": null})", R"({"options": {}})"}) {
    auto request = parse_file_dialog(kDialogOpen, Json::parse(bare));
    ASSERT_TRUE(request) << bare;
    EXPECT_TRUE(request->filters.empty());
  }
}

TEST(DialogRequests, RejectsMalformedArgumentsNamingTheMember) {
  struct Case {
    std::string_view command;
    const char* arguments;
    const char* member;
  };
  // Each case expects the member's name, in backticks, somewhere in the error. A filter without
  // "extensions" and a filter given as an object instead of an array are both refused as
  // `filters`.
  const Case cases[] = {
      {kDialogOpen, R"([])", "`args`"},
      {kDialogOpen, R"({"options": "x"})", "`options`"},
      {kDialogOpen, R"({"options": {"multiple": "yes"}})", "`multiple`"},
      {kDialogSave, R"({"options": {"defaultPath": 3}})", "`defaultPath`"},
      {kDialogSave, R"({"options": {"filters": {"name": "CSV"}}})", "`filters`"},
      {kDialogSave, R"({"options": {"filters": [{"name": "CSV"}]}})", "`filters`"},
      {kDialogSave, R"({"options": {"filters": [{"name": "CSV", "extensions": [1]}]}})", "`filters`"},
      {kDialogMessage, R"({})", "`message`"},
      {kDialogMessage, R"({"message": 5})", "`message`"},
      {kDialogMessage, R"({"message": "m", "kind": "question"})", "`kind`"},
      {kDialogMessage, R"({"message": "m", "okLabel": true})", "`okLabel`"},
      {kDialogMessage, R"({"message": "m", "cancelLabel": 1})", "`cancelLabel`"},
  };
  for (const Case& c : cases) {
    // Only the failure is checked here, so a case that wrongly passes stops the loop at
    // ASSERT_FALSE.
    auto checked = check_dialog_arguments(c.command, Json::parse(c.arguments));
    ASSERT_FALSE(checked) << c.arguments;
    EXPECT_NE(checked.error().find(c.member), std::string::npos) << checked.error();
  }
}

TEST(DialogRequests, DecodesMessageDialogs) {
  auto plain = parse_message_dialog(Json::parse(R"({"message": "Done"})"));
  ASSERT_TRUE(plain);
  EXPECT_EQ(plain->kind, MessageKind::info);
  // Without okLabel the label defaults to "OK", and without cancelLabel there is none, so the
  // dialog has a single button.
  EXPECT_EQ(plain->ok_label, "OK");
  EXPECT_FALSE(plain->cancel_label);

  auto ask = parse_message_dialog(Json::parse(
      R"({"message": "Replace?\nstock.csv", "title": "Replace", "kind": "warning", "okLabel": "Replace", "cancelLabel": "Cancel"})"));
  ASSERT_TRUE(ask);
  EXPECT_EQ(ask->kind, MessageKind::warning);
  EXPECT_EQ(ask->title, "Replace");
  EXPECT_EQ(ask->ok_label, "Replace");
  EXPECT_EQ(ask->cancel_label, "Cancel");
}

TEST(DialogRequests, AppendsTheFilterExtensionOnlyToNamesWithoutOne) {
  // The filters are indexed by the cases below: 0 is the "*" filter, 1 is CSV and 2 is PDF.
  const std::vector<FileFilter> filters = {{"All", {"*"}}, {"CSV", {"csv"}}, {"PDF", {"pdf"}}};
  struct Case {
    const char* chosen;
    const FileFilter* filter;
    const char* expected;
  };
  const Case cases[] = {
      {"/home/u/stock", &filters[2], "/home/u/stock.pdf"},      // the chosen filter's
      {"/home/u/stock", nullptr, "/home/u/stock.csv"},          // no choice: "*" is skipped, not appended
      {"/home/u/stock", &filters[0], "/home/u/stock"},          // "*" appends nothing
      {"/home/u/stock.txt", &filters[1], "/home/u/stock.txt"},  // an extension is kept
      {"/home/u.d/stock", &filters[1], "/home/u.d/stock.csv"},  // a dot in the folder does not count
  };
  for (const Case& c : cases) EXPECT_EQ(with_filter_extension(c.chosen, c.filter, filters), c.expected) << c.chosen;
  // With no filters at all and no choice, there is no extension to add, so the name is returned as
  // chosen.
  EXPECT_EQ(with_filter_extension("/tmp/a", nullptr, {}), "/tmp/a");
}

}  // namespace
}  // namespace depot
