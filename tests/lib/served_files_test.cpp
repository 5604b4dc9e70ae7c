/*
 * Checks the table of files the program serves. Each EmbeddedFile holds a path, a MIME type and a
 * Brotli-compressed body. ServedFiles::decompress inflates a whole table into ServedFile entries,
 * or returns an error. find maps a request path to one entry, or to null. The tests build small
 * tables with packed, then inspect the program's own embedded_files() table and its page.
 */
#include "lib/served_files.hpp"

#include <brotli/encode.h>
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

namespace depot {
namespace {

// Compresses text with Brotli at quality 5. The buffer is sized by BrotliEncoderMaxCompressedSize
// plus 16 bytes, then shrunk to the size the encoder reports. A failed compression fails the
// calling test through EXPECT_TRUE.
std::vector<std::uint8_t> packed(const std::string& text) {
  std::vector<std::uint8_t> out(BrotliEncoderMaxCompressedSize(text.size()) + 16);
  size_t size = out.size();
  EXPECT_TRUE(BrotliEncoderCompress(5, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, text.size(),
                                    reinterpret_cast<const std::uint8_t*>(text.data()), &size, out.data()));
  out.resize(size);
  return out;
}

TEST(ServedFiles, FindsFilesByRequestPath) {
  const auto page = packed("<!doctype html>");
  const std::string big(200000, 'x');  // more than one decoder chunk
  const auto script = packed(big);
  const EmbeddedFile table[] = {{"/index.html", "text/html; charset=utf-8", page},
                                {"/assets/index-abc.js", "text/javascript; charset=utf-8", script}};
  // Decompressing the whole table up front leaves find as a pure lookup.
  auto files = ServedFiles::decompress(table);
  ASSERT_TRUE(files) << files.error();

  struct Case {
    const char* path;
    const char* body;  // null: not found
  };
  // Both "/" and "" serve /index.html, and a query or a fragment is dropped before the lookup. A
  // bare folder path and a path without its leading slash find nothing.
  const Case cases[] = {
      {"/", "<!doctype html>"},
      {"", "<!doctype html>"},
      {"/index.html", "<!doctype html>"},
      {"/?lang=ar", "<!doctype html>"},
      {"/index.html#top", "<!doctype html>"},
      {"/assets/index-abc.js?v=2", big.c_str()},
      {"/missing.js", nullptr},
      {"/assets/", nullptr},
      {"index.html", nullptr},
  };
  for (const Case& c : cases) {
    const ServedFile* file = files->find(c.path);
    if (c.body == nullptr) {
      EXPECT_EQ(file, nullptr) << c.path;
    } else {
      ASSERT_NE(file, nullptr) << c.path;
      EXPECT_EQ(file->body, c.body) << c.path;
    }
  }
  // The MIME type is kept exactly as the table gave it.
  EXPECT_EQ(files->find("/assets/index-abc.js")->mime_type, "text/javascript; charset=utf-8");
}

TEST(ServedFiles, RefusesCorruptOrIncompleteTables) {
  const auto page = packed("<!doctype html>");
  // Three tables are refused: bytes that are not Brotli, a stream cut two bytes short, and a table
  // without /index.html. So a table must decode fully and must hold the page.
  const std::vector<std::uint8_t> garbage = {1, 2, 3, 4, 5};
  const std::vector<std::uint8_t> truncated(page.begin(), page.end() - 2);
  const EmbeddedFile corrupt[] = {{"/index.html", "text/html", garbage}};
  const EmbeddedFile cut[] = {{"/index.html", "text/html", truncated}};
  const EmbeddedFile no_page[] = {{"/app.js", "text/javascript", page}};
  EXPECT_FALSE(ServedFiles::decompress(corrupt));
  EXPECT_FALSE(ServedFiles::decompress(cut));
  EXPECT_FALSE(ServedFiles::decompress(no_page));
}

// The program's own table: exactly the page, its script, its stylesheet and
// the logo, each with a type the web view acts on (a module served with any
// other type silently does not run).
TEST(ServedFiles, EmbeddedInterfaceHasThePageAndItsThreeFiles) {
  auto files = ServedFiles::decompress(embedded_files());
  ASSERT_TRUE(files) << files.error();
  // Exactly four entries: the page, one script, one stylesheet and the logo.
  ASSERT_EQ(embedded_files().size(), 4u);
  std::string script_path;
  std::string style_path;
  for (const EmbeddedFile& file : embedded_files()) {
    const std::string path(file.path);
    // The script and stylesheet names carry a generated part, so they are found by pattern rather
    // than by a fixed name.
    if (std::regex_match(path, std::regex("/assets/index-[A-Za-z0-9_-]+\\.js"))) script_path = path;
    if (std::regex_match(path, std::regex("/assets/index-[A-Za-z0-9_-]+\\.css"))) style_path = path;
  }
  ASSERT_FALSE(script_path.empty());
  ASSERT_FALSE(style_path.empty());
  EXPECT_EQ(files->find(script_path)->mime_type, "text/javascript; charset=utf-8");
  EXPECT_EQ(files->find(style_path)->mime_type, "text/css; charset=utf-8");
  ASSERT_NE(files->find("/branding/stock.svg"), nullptr);
  EXPECT_EQ(files->find("/branding/stock.svg")->mime_type, "image/svg+xml");
  EXPECT_EQ(files->find("/index.html")->mime_type, "text/html; charset=utf-8");

  // "/" must resolve to the page, which has to reference the script and stylesheet by the same
  // paths the table holds.
  const std::string& page = files->find("/")->body;
  for (const std::string& expected :
       {std::string("<html lang=\"fr\">"), std::string("<meta charset=\"UTF-8\""),
        std::string("content=\"width=device-width, initial-scale=1.0\""), std::string("<div id=\"root\"></div>"),
        std::string("<title>Korvel Depot One</title>"), std::string("href=\"/branding/stock.svg\""),
        std::string("<script type=\"module\" crossorigin src=\"") + script_path + "\"",
        std::string("href=\"") + style_path + "\""}) {
    EXPECT_NE(page.find(expected), std::string::npos) << expected << "\n" << page;
  }
}

}  // namespace
}  // namespace depot
