/*
 * Tests commercial.print through the engine dispatcher. With no path it answers only the HTML
 * page, whose letterhead comes from the stored settings; with an .html path it also writes that
 * page to the file and audits the export. Permission, argument, path and page refusals must leave
 * the folder empty. A stored logo is validated unless show_logo is false.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "document_output/file_text.hpp"
#include "engine/engine_fixture.hpp"

namespace depot::testing {
namespace {

class PrintOperation : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    set_up_admin();
    token = sign_in("admin", kAdminPassword);
    // The company name contains an ampersand so the header can be seen escaped as &amp;.
    exec("UPDATE settings SET value='Atlas & Fils' WHERE key='company'");
    std::filesystem::create_directories(folder / "out");
  }

  // The smallest page the operation accepts here: a title, one header, and no rows or details.
  static Json page_args() {
    return {{"title", "Stock"}, {"headers", {"SKU"}}, {"rows", Json::array()}, {"details", Json::array()}};
  }

  // update() overwrites matching keys, so `changes` can replace the title or add replace_existing.
  static Json with_path(const std::string& path, const Json& changes = Json::object()) {
    Json args = page_args();
    args["path"] = path;
    args.update(changes);
    return args;
  }

  std::string token;
};

TEST_F(PrintOperation, AnswersThePageWithTheStoredLetterhead) {
  Json args = page_args();
  // A caller-supplied company argument must not reach the page; the letterhead comes only from
  // settings.
  args["company"] = Json::array({{{"key", "company"}, {"value", "Injected"}}});
  auto reply = call("commercial.print", args, token);
  ASSERT_TRUE(reply) << reply.error();
  // Without a path the reply holds the html key alone.
  ASSERT_EQ(reply->size(), 1U);
  const std::string page = (*reply)["html"].get<std::string>();
  EXPECT_NE(page.find("<header><h2>Atlas &amp; Fils</h2></header>"), std::string::npos) << page;
  EXPECT_EQ(page.find("Injected"), std::string::npos);
}

TEST_F(PrintOperation, RefusalsBeforeAnyFileIsWritten) {
  add_role("role-viewer", "Lecture", R"(["reports.view"])");
  add_user("user-viewer", "lecteur", "role-viewer");
  const std::string viewer = sign_in("lecteur", "motdepasse-user");
  const std::string base = (folder / "out" / "page").string();
  struct Case {
    const char* name;
    Json args;
    std::string token;
    const char* code;
  };
  // Unlike the PDF paths, the extension check is case-sensitive here, and a whitespace title is
  // refused even when the path is valid.
  const Case cases[] = {
      {"without reports.export", page_args(), viewer, "FORBIDDEN"},
      {"arguments as an array", Json::array(), token, "INVALID_INPUT"},
      {"arguments as a text", "x", token, "INVALID_INPUT"},
      {"no arguments", nullptr, token, "INVALID_INPUT"},
      {"extension in capitals", with_path(base + ".HTML"), token, "INVALID_PATH"},
      {"extension htm", with_path(base + ".htm"), token, "INVALID_PATH"},
      {"no extension", with_path(base), token, "INVALID_PATH"},
      {"a bad page is not written", with_path(base + ".html", {{"title", " "}}), token, "INVALID_INPUT"},
  };
  for (const Case& c : cases) EXPECT_EQ(error_of("commercial.print", c.args, c.token), c.code) << c.name;
  // Checks after every refusal that nothing was written to disk or audited.
  EXPECT_TRUE(std::filesystem::is_empty(folder / "out"));
  EXPECT_EQ(count_audit("COMMERCIAL_EXPORTED"), 0);
}

TEST_F(PrintOperation, WritesAnHtmlFileAndStillAnswersThePage) {
  const auto target = folder / "out" / "stock.html";
  auto reply = call("commercial.print", with_path(target.string()), token);
  ASSERT_TRUE(reply) << reply.error();
  // The written file matches the answered page byte for byte.
  EXPECT_EQ(file_text(target), (*reply)["html"].get<std::string>());
  EXPECT_EQ(count_audit("COMMERCIAL_EXPORTED"), 1);

  // The text "true" does not allow replacement; only the boolean in the next call does.
  EXPECT_EQ(error_of("commercial.print", with_path(target.string(), {{"replace_existing", "true"}}), token),
            "FILE_EXISTS");
  Json retitled = with_path(target.string(), {{"title", "Nouveau"}, {"replace_existing", true}});
  ASSERT_TRUE(call("commercial.print", retitled, token));
  // The new title in the file shows that the replace overwrote it.
  EXPECT_NE(file_text(target).find("<h1>Nouveau</h1>"), std::string::npos);
}

TEST_F(PrintOperation, AStoredLogoIsCheckedBeforeItIsPrinted) {
  // An SVG media type is not a PNG or JPEG data URL, so printing fails while the logo is shown and
  // succeeds once show_logo is false.
  exec("INSERT INTO settings(key,value) VALUES('logo','data:image/svg+xml;base64,PHN2Zz48L3N2Zz4=')");
  EXPECT_EQ(error_of("commercial.print", page_args(), token), "INVALID_INPUT");
  Json hidden = page_args();
  hidden["show_logo"] = false;
  EXPECT_TRUE(call("commercial.print", hidden, token));
}

}  // namespace
}  // namespace depot::testing
