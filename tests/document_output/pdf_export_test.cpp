/*
 * Tests the PDF export checks on an engine fixture, with an administrator signed in and an "out"
 * folder inside the fixture's folder. check_document_pdf_path is run against session and
 * permission, argument shape, extension, folder existence, the data folder reached directly,
 * through ".." or through a symlink, and existing files. is_complete_pdf is tested on its header,
 * where the last "%%EOF" sits and the size limit. save_pdf_export must write the bytes exactly and
 * record one COMMERCIAL_EXPORTED audit entry, while each refusal must leave the folder empty and
 * unaudited.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "document_output/file_text.hpp"
#include "document_output/pdf_export.hpp"
#include "engine/engine_fixture.hpp"

namespace depot::testing {
namespace {

namespace fs = std::filesystem;

// Reduces a Result<void> to one string, so each case compares a single code.
std::string result_code(const Result<void>& result) { return result ? "ok" : result.error(); }

// A PDF-shaped text whose "%%EOF" ends `after` bytes before the end.
std::string pdf_with_tail(std::size_t after) { return "%PDF-1.7\n1 0 obj\n%%EOF" + std::string(after, '\n'); }

class PdfExport : public EngineTest {
 protected:
  void SetUp() override {
    // The base SetUp runs first because it creates the state and folder; the administrator must
    // exist before sign_in can return a token.
    EngineTest::SetUp();
    set_up_admin();
    token = sign_in("admin", kAdminPassword);
    out = folder / "out";
    fs::create_directories(out);
  }

  // The null default leaves replace_existing out entirely, so a missing flag, a boolean and the
  // text "true" can each be tested.
  static Json target(const fs::path& path, const Json& replace = nullptr) {
    Json args{{"path", path.string()}};
    if (!replace.is_null()) args["replace_existing"] = replace;
    return args;
  }

  static void write_file(const fs::path& path, const std::string& text) {
    // The temporary stream writes the bytes unchanged and closes at the end of the statement,
    // before any check reads the file.
    std::ofstream(path, std::ios::binary) << text;
  }

  std::string token;
  fs::path out;
};

TEST_F(PdfExport, PathCheckAnswers) {
  add_role("role-viewer", "Lecture", R"(["reports.view"])");
  add_user("user-viewer", "lecteur", "role-viewer");
  const std::string viewer = sign_in("lecteur", "motdepasse-user");
  // Sets up an existing file, a folder with a .pdf name, a symlink to that file, a symlink to the
  // data folder and a folder below the data folder.
  write_file(out / "old.pdf", "old");
  fs::create_directories(out / "folder.pdf");
  fs::create_symlink(out / "old.pdf", out / "link.pdf");
  fs::create_symlink(state->data_dir, out / "data-link");
  fs::create_directories(state->data_dir / "below");

  struct Case {
    const char* name;
    Json args;
    std::optional<std::string> token;
    const char* code;
  };
  // Copied into an optional because Case uses std::nullopt to mean no session.
  const std::optional<std::string> admin = token;
  // Only a boolean true permits replacement; a folder or a symlink is refused even with replace
  // set, and "below/.." is refused because it resolves into the data folder.
  const Case cases[] = {
      {"no session", target(out / "a.pdf"), std::nullopt, "UNAUTHORIZED"},
      {"without reports.export", target(out / "a.pdf"), viewer, "FORBIDDEN"},
      {"new file", target(out / "a.pdf"), admin, "ok"},
      {"extension in capitals", target(out / "a.PDF"), admin, "ok"},
      {"extension mixed case", target(out / "a.Pdf"), admin, "ok"},
      {"path missing", Json::object(), admin, "INVALID_PATH"},
      {"path a number", {{"path", 5}}, admin, "INVALID_PATH"},
      {"arguments an array", Json::array(), admin, "INVALID_PATH"},
      {"relative path", {{"path", "out/a.pdf"}}, admin, "INVALID_PATH"},
      {"double extension", target(out / "a.pdf.txt"), admin, "INVALID_PATH"},
      {"no extension", target(out / "a"), admin, "INVALID_PATH"},
      {"longer extension", target(out / "a.pdfx"), admin, "INVALID_PATH"},
      {"missing folder", target(out / "nowhere" / "a.pdf"), admin, "INVALID_PATH"},
      {"in the data folder", target(state->data_dir / "a.pdf"), admin, "INVALID_PATH"},
      {"below the data folder", target(state->data_dir / "below" / "a.pdf"), admin, "INVALID_PATH"},
      {"data folder spelled otherwise", target(state->data_dir / "below" / ".." / "a.pdf"), admin, "INVALID_PATH"},
      {"data folder through a link", target(out / "data-link" / "a.pdf"), admin, "INVALID_PATH"},
      {"existing file, replace", target(out / "old.pdf", true), admin, "ok"},
      {"existing file, replace as text", target(out / "old.pdf", "true"), admin, "FILE_EXISTS"},
      {"existing file, no replace", target(out / "old.pdf"), admin, "FILE_EXISTS"},
      {"a folder named .pdf", target(out / "folder.pdf", true), admin, "INVALID_PATH"},
      {"a link", target(out / "link.pdf", true), admin, "INVALID_PATH"},
      {"a NUL byte", {{"path", (out / "a.pdf").string() + std::string(1, '\0') + ".pdf"}}, admin, "INVALID_PATH"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(result_code(check_document_pdf_path(*state, c.token, c.args)), c.code) << c.name;
  }
  // The accepted replace case only checked the path: the existing file still holds its old text.
  EXPECT_EQ(file_text(out / "old.pdf"), "old");
}

TEST(PdfBytes, OnlyACompletePdfIsSaved) {
  struct Case {
    const char* name;
    std::string bytes;
    bool complete;
  };
  // pdf_with_tail(n) puts n newlines after "%%EOF", so the marker may end at most 1023 bytes
  // before the end and the last marker is the one that counts. The size cases total exactly
  // kMaxPdfBytes (5 + kMaxPdfBytes - 10 + 5) and then one byte more.
  const Case cases[] = {
      {"four bytes", "%PDF", false},
      {"just the header and end", "%PDF-%%EOF", true},
      {"not a PDF", "<html>%%EOF", false},
      {"no end marker", "%PDF-1.7\n", false},
      {"end 1023 bytes before the end", pdf_with_tail(1023), true},
      {"end 1024 bytes before the end", pdf_with_tail(1024), false},
      {"2 KB after the end", pdf_with_tail(2048), false},
      {"an early end and a late one", "%PDF-%%EOF" + std::string(4000, ' ') + "%%EOF\n", true},
      {"64 MiB", "%PDF-" + std::string(kMaxPdfBytes - 10, ' ') + "%%EOF", true},
      {"over 64 MiB", "%PDF-" + std::string(kMaxPdfBytes - 9, ' ') + "%%EOF", false},
  };
  for (const Case& c : cases) EXPECT_EQ(is_complete_pdf(c.bytes), c.complete) << c.name;
}

TEST_F(PdfExport, SavesThroughTheExportWriter) {
  const std::string pdf = pdf_with_tail(1);
  ASSERT_EQ(result_code(save_pdf_export(*state, token, target(out / "doc.pdf"), pdf)), "ok");
  EXPECT_EQ(file_text(out / "doc.pdf"), pdf);
  EXPECT_EQ(count_audit("COMMERCIAL_EXPORTED"), 1);

  // A file that appeared since the first check is caught by the second.
  EXPECT_EQ(result_code(save_pdf_export(*state, token, target(out / "doc.pdf"), pdf)), "FILE_EXISTS");
  // Different bytes from the first save, so the overwrite can be seen in the file.
  const std::string newer = "%PDF-2.0 %%EOF";
  EXPECT_EQ(result_code(save_pdf_export(*state, token, target(out / "doc.pdf", true), newer)), "ok");
  EXPECT_EQ(file_text(out / "doc.pdf"), newer);
}

TEST_F(PdfExport, RefusedSavesWriteNothing) {
  // Each call breaks one rule at a time: incomplete bytes, no session, then a wrong extension;
  // pdf_with_tail(0) is complete, so only the other fault applies in the later calls.
  EXPECT_EQ(result_code(save_pdf_export(*state, token, target(out / "bad.pdf"), "%PDF")), "PDF_ERROR");
  EXPECT_EQ(result_code(save_pdf_export(*state, std::nullopt, target(out / "bad.pdf"), pdf_with_tail(0))),
            "UNAUTHORIZED");
  EXPECT_EQ(result_code(save_pdf_export(*state, token, target(out / "bad.txt"), pdf_with_tail(0))), "INVALID_PATH");
  // No file of any name is left behind by a refused save.
  EXPECT_TRUE(fs::is_empty(out));
  EXPECT_EQ(count_audit("COMMERCIAL_EXPORTED"), 0);
}

}  // namespace
}  // namespace depot::testing
