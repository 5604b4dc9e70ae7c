// The document command through the real window shell, in the virtual display
// this program runs in: PDFs read back with pdfinfo and pdftotext, refusals
// that come before any window, the print dialog, and the driver's document
// requests.
#include <unicode/uchar.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "native/native_documents.hpp"
#include "support/driver_process.hpp"
#include "support/test_mounts.hpp"

namespace depot::testing {
namespace {

TEST_F(NativeDocuments, PdfPagesAreA4InTheOrientationAsked) {
  struct Case {
    const char* name;
    Json extra;
    double width, height;
  };
  Json twelve_headers = Json::array();
  Json twelve_cells = Json::array();
  for (int i = 1; i <= 12; ++i) {
    twelve_headers.push_back("Colonne " + std::to_string(i));
    twelve_cells.push_back(std::to_string(i));
  }
  const Case cases[] = {
      {"portrait", {{"orientation", "portrait"}}, 595, 842},
      {"landscape", {{"orientation", "landscape"}}, 842, 595},
      // The page's own rule says landscape; the print settings follow only
      // an explicit "landscape".
      {"auto", {{"orientation", "auto"}, {"headers", twelve_headers}, {"rows", {twelve_cells}}}, 595, 842},
  };
  for (const Case& c : cases) {
    const fs::path target = out / (std::string(c.name) + ".pdf");
    const std::int64_t exports_before = exports();
    Json args = page_args(c.extra);
    args["path"] = target.string();
    ASSERT_EQ(run_job("pdf", args), "ok") << c.name;
    const auto [width, height] = page_size(target);
    EXPECT_NEAR(width, c.width, 1) << c.name;
    EXPECT_NEAR(height, c.height, 1) << c.name;
    EXPECT_NE(pdf_text(target).find("Etat du stock"), std::string::npos) << c.name;
    EXPECT_EQ(exports(), exports_before + 1) << c.name;
    EXPECT_EQ(job_folders(), 0) << c.name;
  }
  EXPECT_EQ(windows->created, 3);
  // Printed paths stay out of the recent-files list.
  const std::string recent = command_output("cat '" + (root / "data" / "recently-used.xbel").string() + "' 2>/dev/null");
  EXPECT_EQ(recent.find(".pdf"), std::string::npos) << recent;
}

TEST_F(NativeDocuments, AnArabicPageKeepsItsText) {
  const fs::path target = out / "arabic.pdf";
  Json args = page_args({{"language", "ar"},
                         {"title", "تقرير المخزون"},
                         {"headers", {"المنتج", "الكمية"}},
                         {"rows", Json::array({Json::array({"مسامير فولاذية", "120"})})},
                         {"path", target.string()}});
  ASSERT_EQ(run_job("pdf", args), "ok");
  const std::string text = pdf_text(target);
  EXPECT_NE(text.find("تقرير المخزون"), std::string::npos) << text;
  EXPECT_NE(text.find("مسامير فولاذية"), std::string::npos) << text;
  EXPECT_EQ(job_folders(), 0);
}

// The fonts a PDF embeds, one name a line (without the subset tag) for each
// font object, from pdffonts.
std::string pdf_fonts(const fs::path& pdf) {
  return command_output("pdffonts '" + pdf.string() + "' 2>&1 | tail -n +3 | awk '{print $1}' | sed 's/^[A-Z]*+//' | sort");
}

// A PDF embeds its fonts whole: documents are drawn in the small print font
// only, each of its regular and bold faces embedded once, and their text
// reads back as the page holds it. Latin text and the signs of product names
// read back character for character (letters typed apart stay apart, a
// ligature character typed as such stays one); Arabic comes back in its
// shaped presentation forms, equal under NFKC.
TEST_F(NativeDocuments, PdfsEmbedOnlyThePrintFont) {
  set_company({{"company", "Atlas Quincaillerie et Fournitures Industrielles"},
               {"ice", "001525879000062"},
               {"address", "12, rue des Orangers"},
               {"phone", "+212 522 00 00 00"},
               {"email", "contact@atlas.ma"},
               {"document_note", "Marchandise livrée en bon état."}});
  struct Case {
    const char* language;
    const char* title;
    const char* product;
    int rows;
    std::uintmax_t most_bytes;
  };
  const Case cases[] = {
      {"fr", "Bon de sortie", "Vis à tête hexagonale inox A2 M6 x 40 mm (lot)", 10, 300'000},
      {"fr", "Fiche de vérification", "fichier fleur affiche efficace office vérification \uFB01let", 10, 300'000},
      {"fr", "Fiche technique", "Câble souple 2,5 mm² ± 5 %, ≥ ≤ ≈ ∞ → Ω ✓ ✔ ✗ α µ H₂O ⇒ ∑ ∅", 1, 300'000},
      {"ar", "وصل الإخراج", "برغي سداسي الرأس من الفولاذ المقاوم للصدأ", 10, 300'000},
      {"fr", "État du stock", "Vis à tête hexagonale inox A2 M6 x 40 mm (lot)", 220, 600'000},
      {"ar", "حالة المخزون", "برغي سداسي الرأس من الفولاذ المقاوم للصدأ", 220, 600'000},
  };
  for (const Case& c : cases) {
    const std::string name = std::string(c.language) + "-" + std::to_string(c.rows) + "-" + c.title;
    Json rows = Json::array();
    for (int i = 1; i <= c.rows; ++i) rows.push_back({"VIS-" + std::to_string(i), c.product, std::to_string(i * 7)});
    const fs::path target = out / (name + ".pdf");
    ASSERT_EQ(run_job("pdf", page_args({{"language", c.language},
                                        {"title", c.title},
                                        {"headers", {"Réf.", "Nom", "Quantité"}},
                                        {"rows", rows},
                                        {"path", target.string()}})),
              "ok")
        << name;
    EXPECT_LE(fs::file_size(target), c.most_bytes) << name;
    EXPECT_EQ(pdf_fonts(target), "KorvelPrintSans-Bold\nKorvelPrintSans-Regular\n") << name;
    const bool arabic = std::string_view(c.language) == "ar";
    const std::string text = one_line(arabic ? pdf_text(target) : pdf_raw_text(target));
    for (const char* expected : {c.title, c.product, "Atlas Quincaillerie", "12, rue des Orangers", "Marchandise livrée en bon état."})
      EXPECT_NE(text.find(expected), std::string::npos) << name << ": " << expected << " not in\n" << text;
  }
}

TEST_F(NativeDocuments, RefusalsComeBeforeAnyWindow) {
  std::ofstream(out / "exists.pdf") << "old";
  const Json too_long = args_of_page_size(kMaxDocumentPageBytes + 1);
  struct Case {
    const char* name;
    std::string action;
    Json args;
    std::optional<std::string> as;
    std::string window;
    const char* reply;
  };
  const Case cases[] = {
      {"action in capitals", "PDF", page_args({{"path", (out / "a.pdf").string()}}), token, "main", "FORBIDDEN"},
      {"not the main window", "print", page_args(), token, "document-1", "FORBIDDEN"},
      {"existing target", "pdf", page_args({{"path", (out / "exists.pdf").string()}}), token, "main", "FILE_EXISTS"},
      {"target in the data folder", "pdf", page_args({{"path", (data_dir / "a.pdf").string()}}), token, "main",
       "INVALID_PATH"},
      {"no session", "print", page_args(), std::nullopt, "main", "UNAUTHORIZED"},
      {"page one byte too long", "print", too_long, token, "main", "PRINT_LIMIT"},
  };
  for (const Case& c : cases) {
    Json arguments{{"token", c.as ? Json(*c.as) : Json(nullptr)}, {"args", c.args}, {"action", c.action}};
    EXPECT_EQ(run_command(arguments, c.window), c.reply) << c.name;
  }
  EXPECT_EQ(windows->created, 0);
  EXPECT_EQ(job_folders(), 0);
  EXPECT_EQ(exports(), 0);
  std::string kept;
  std::getline(std::ifstream(out / "exists.pdf"), kept);
  EXPECT_EQ(kept, "old");
}

TEST_F(NativeDocuments, APrintRequestOpensTheDialog) {
  const int cancelled_before = host->print_dialogs_cancelled();
  // The longest page there may be goes through.
  ASSERT_EQ(run_job("print", args_of_page_size(kMaxDocumentPageBytes)), "ok");
  EXPECT_EQ(windows->created, 1);
  EXPECT_EQ(job_folders(), 0);
  bool gave_up = false;
  const TimerId limit = host->windows().start_timer(std::chrono::seconds(60), [&] { gave_up = true; });
  host->run_until([&] { return gave_up || host->print_dialogs_cancelled() > cancelled_before; });
  host->windows().cancel_timer(limit);
  EXPECT_FALSE(gave_up) << "no print dialog was shown";
}

// Printed from the system dialog to the file printer, which (like the usual
// printers) is handed portrait sheets and turns landscape pages itself.
TEST_F(NativeDocuments, ThePrintDialogPrintsPagesInTheOrientationAsked) {
  struct Case {
    const char* orientation;
    double width, height;
  };
  const Case cases[] = {{"portrait", 595, 842}, {"landscape", 842, 595}};
  for (const Case& c : cases) {
    const fs::path printed = out / (std::string("printed-") + c.orientation + ".pdf");
    ASSERT_TRUE(print_through_dialog(page_args({{"orientation", c.orientation}}), printed))
        << c.orientation << ": nothing was printed";
    const auto [width, height] = page_size(printed);
    EXPECT_NEAR(width, c.width, 1) << c.orientation;
    EXPECT_NEAR(height, c.height, 1) << c.orientation;
    EXPECT_NE(pdf_text(printed).find("Etat du stock"), std::string::npos) << c.orientation << ": a blank page";
  }
}

TEST_F(NativeDocuments, TheDriverRunsDocumentRequests) {
  DriverProcess driver(folder / "driver-data", /*display=*/true);
  ASSERT_EQ(driver.send(R"({"operation":"auth.setup","args":{"username":"admin","name":"Chef","password":"motdepasse-admin"}})"),
            R"({"ok":{"ok":true}})");
  const Json login =
      Json::parse(driver.send(R"({"operation":"auth.login","args":{"username":"admin","password":"motdepasse-admin"}})"),
                  nullptr, false);
  ASSERT_TRUE(login.contains("ok")) << login;
  const Json driver_token = login["ok"]["token"];
  const fs::path target = out / "driver.pdf";
  const auto request = [&](const char* action, const Json& args) {
    return driver.send(dump_json(Json{{"document", action}, {"token", driver_token}, {"args", args}}));
  };
  EXPECT_EQ(request("pdf", page_args({{"path", target.string()}})), R"({"ok":true})");
  EXPECT_NEAR(page_size(target).first, 595, 1);
  EXPECT_EQ(request("print", page_args()), R"({"ok":true})");
  const fs::path printed = out / "driver-printed.pdf";
  EXPECT_EQ(driver.send(dump_json(Json{{"document", "print"}, {"token", driver_token}, {"args", page_args()},
                                       {"print_file", printed.string()}})),
            R"({"ok":true})");
  EXPECT_NE(pdf_text(printed).find("Etat du stock"), std::string::npos);
  EXPECT_EQ(request("pdf", page_args({{"path", target.string()}})), R"({"err":"FILE_EXISTS"})");
  EXPECT_EQ(driver.finish(), 0);
}

// A folder that cannot take the PDF: read-only is the path's fault, a full
// disk the storage's.
TEST_F(NativeDocuments, APdfForAFolderThatCannotTakeItAnswersItsCode) {
  if (auto reason = test_mounts_unavailable()) GTEST_SKIP() << "cannot mount a test folder here: " << *reason;
  for (const auto& mount : kUnwritableFolders) {
    const fs::path target_folder = folder / (std::string(mount.name) + "-out");
    fs::create_directories(target_folder);
    DriverProcess driver(folder / (std::string(mount.name) + "-data"), /*display=*/true,
                         [&] { return !mount_test_folder(target_folder, mount.kind, {{"old.pdf", "old"}}); });
    const std::string driver_token = driver.set_up_and_sign_in_admin();
    ASSERT_FALSE(driver_token.empty()) << mount.name;
    for (const Json& target : {Json{{"path", (target_folder / "new.pdf").string()}},
                               Json{{"path", (target_folder / "old.pdf").string()}, {"replace_existing", true}}}) {
      const Json request{{"document", "pdf"}, {"token", driver_token}, {"args", page_args(target)}};
      EXPECT_EQ(driver.send(dump_json(request)), std::string(R"({"err":")") + mount.code + R"("})")
          << mount.name << ": " << target;
    }
    EXPECT_EQ(driver.finish(), 0) << mount.name;
  }
}

// Arabic vowel marks read back from a PDF with their words. A shadda and its
// vowel are drawn as one glyph, which reads back as Unicode's character for
// the pair: in NFKC a tatweel, the vowel and the shadda.
//
// The text is read in drawing order (pdftotext -raw): in reading order
// pdftotext moves a mark drawn over a letter into a word or a line of its
// own, whatever the font. The pieces of a word come in drawing order, so a
// word is compared by the characters it holds.
std::u32string characters_of(const std::string& word) {
  const icu::UnicodeString text = icu::UnicodeString::fromUTF8(nfkc(word));
  std::u32string characters;
  for (std::int32_t i = 0; i < text.length(); i = text.moveIndex32(i, 1)) {
    const UChar32 c = text.char32At(i);
    // Not the tatweel, nor the bidirectional controls pdftotext adds.
    if (c != 0x0640 && u_charType(c) != U_FORMAT_CHAR) characters += static_cast<char32_t>(c);
  }
  std::ranges::sort(characters);
  return characters;
}

TEST_F(NativeDocuments, ArabicMarksReadBackWithTheirWords) {
  const std::string words[] = {"مُدَرِّس", "السُّكَّر", "محمّد", "مَرْحَبًا"};
  Json rows = Json::array();
  for (const std::string& word : words) rows.push_back({word, "1"});
  const fs::path target = out / "arabic-marks.pdf";
  ASSERT_EQ(run_job("pdf", page_args({{"language", "ar"},
                                      {"title", "تقرير المخزون"},
                                      {"headers", {"المنتج", "الكمية"}},
                                      {"rows", rows},
                                      {"path", target.string()}})),
            "ok");
  const std::string text = command_output("pdftotext -raw '" + target.string() + "' - 2>&1");
  std::vector<std::u32string> read;
  std::istringstream tokens(text);
  for (std::string token; tokens >> token;) read.push_back(characters_of(token));
  for (const std::string& word : words)
    EXPECT_TRUE(std::ranges::find(read, characters_of(word)) != read.end()) << word << " not in\n" << text;
}

}  // namespace
}  // namespace depot::testing
