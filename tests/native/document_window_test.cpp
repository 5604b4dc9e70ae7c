// The document command through the real window shell, in the virtual display
// this program runs in: PDFs read back with pdfinfo and pdftotext, refusals
// that come before any window, the print dialog, and the driver's document
// requests.
#include <gtest/gtest.h>
#include <signal.h>
#include <unicode/normalizer2.h>
#include <stdlib.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "document_output/document_job.hpp"
#include "engine/dispatcher.hpp"
#include "engine/engine_fixture.hpp"
#include "support/shared_state_audit.hpp"
#include "lib/app_commands.hpp"
#include "lib/startup.hpp"
#include "shell/desktop_shell.hpp"
#include "support/driver_process.hpp"
#include "support/test_mounts.hpp"

namespace depot::testing {
namespace {

namespace fs = std::filesystem;

// The output of a shell command line.
std::string command_output(const std::string& command) {
  std::string out;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) return out;
  std::array<char, 4096> buffer{};
  for (std::size_t n; (n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0;) out.append(buffer.data(), n);
  ::pclose(pipe);
  return out;
}

// The PDF's text in NFKC: Arabic comes back from the PDF as the shaped
// presentation forms of its letters.
std::string pdf_text(const fs::path& pdf) {
  const std::string text = command_output("pdftotext '" + pdf.string() + "' - 2>&1");
  UErrorCode status = U_ZERO_ERROR;
  const icu::Normalizer2* nfkc = icu::Normalizer2::getNFKCInstance(status);
  if (U_FAILURE(status)) return text;
  std::string normalized;
  nfkc->normalize(icu::UnicodeString::fromUTF8(text), status).toUTF8String(normalized);
  return U_FAILURE(status) ? text : normalized;
}

// The text with every run of white space made one space: a cell's text
// comes back from the PDF in the lines it was wrapped into.
std::string one_line(const std::string& text) {
  std::string joined;
  for (char c : text) {
    const bool space = c == ' ' || c == '\n' || c == '\f';
    if (!space) joined += c;
    else if (!joined.empty() && joined.back() != ' ') joined += ' ';
  }
  return joined;
}

// Width and height in points of the first page, from pdfinfo.
std::pair<double, double> page_size(const fs::path& pdf) {
  const std::string info = command_output("pdfinfo '" + pdf.string() + "' 2>&1");
  const auto at = info.find("Page size:");
  double width = 0, height = 0;
  if (at != std::string::npos) std::sscanf(info.c_str() + at, "Page size: %lf x %lf", &width, &height);
  return {width, height};
}

// The shell's document windows, counted.
class CountingWindows : public DocumentWindows {
 public:
  explicit CountingWindows(DocumentWindows& real) : real_(real) {}
  fs::path temporary_folder() override { return real_.temporary_folder(); }
  std::optional<WindowId> create_window(const DocumentWindowPlan& plan) override {
    ++created;
    return real_.create_window(plan);
  }
  bool prepare(WindowId window, std::shared_ptr<DocumentJob> job) override { return real_.prepare(window, job); }
  void close_window(WindowId window) override { real_.close_window(window); }
  TimerId start_timer(std::chrono::milliseconds delay, std::function<void()> fire) override {
    return real_.start_timer(delay, std::move(fire));
  }
  void cancel_timer(TimerId timer) override { real_.cancel_timer(timer); }

  int created = 0;

 private:
  DocumentWindows& real_;
};

class NativeDocuments : public EngineTest {
 public:
  static void SetUpTestSuite() {
    ::signal(SIGPIPE, SIG_IGN);
    std::string pattern = (fs::temp_directory_path() / "depot-native-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    root = pattern;
    // Whatever GTK and WebKit write goes below `root`; set before GTK starts
    // (GLib reads TMPDIR once).
    for (const char* name : {"tmp", "home", "data", "cache", "config", "runtime"}) fs::create_directories(root / name);
    fs::permissions(root / "runtime", fs::perms::owner_all);
    const std::pair<const char*, fs::path> folders[] = {
        {"TMPDIR", root / "tmp"},          {"HOME", root / "home"},
        {"XDG_DATA_HOME", root / "data"},  {"XDG_CACHE_HOME", root / "cache"},
        {"XDG_CONFIG_HOME", root / "config"}, {"XDG_RUNTIME_DIR", root / "runtime"}};
    for (const auto& [name, path] : folders) {
      const char* before = std::getenv(name);
      saved_environment.emplace_back(name, before != nullptr ? std::optional<std::string>(before) : std::nullopt);
      ::setenv(name, path.c_str(), 1);
    }
    ::setenv("GSETTINGS_BACKEND", "memory", 1);
    auto opened = shell::open_document_host({.application_id = kApplicationId, .cancel_print_dialogs = true});
    ASSERT_TRUE(opened) << opened.error().description;
    host = std::move(*opened);
  }

  static void TearDownTestSuite() {
    host.reset();
    std::error_code ignored;
    fs::remove_all(root, ignored);
    // The tests after this suite find the folders they started with.
    for (const auto& [name, value] : saved_environment) {
      if (value) ::setenv(name, value->c_str(), 1);
      else ::unsetenv(name);
    }
    saved_environment.clear();
  }

 protected:
  void SetUp() override {
    ASSERT_TRUE(host);
    EngineTest::SetUp();
    set_up_admin();
    token = sign_in("admin", kAdminPassword);
    out = folder / "out";
    fs::create_directories(out);
    data_dir = state->data_dir;
    shared = std::make_unique<SharedAppState>(std::move(state));
    windows = std::make_unique<CountingWindows>(host->windows());
  }

  static Json page_args(Json extra = Json::object()) {
    Json args{{"title", "Etat du stock"},
              {"headers", {"Produit", "Entrepot", "Quantite"}},
              {"rows", {{"Vis M6", "Central", "1 200"}, {"Ecrou M6", "Central", "800"}}},
              {"details", Json::array()},
              {"language", "fr"},
              {"orientation", "portrait"}};
    args.update(extra);
    return args;
  }

  // Runs one stock_document command as the main window sends it and waits
  // for its reply: "ok" or the rejection text.
  std::string run_command(const Json& arguments, std::string_view window = "main") {
    std::optional<CommandReply> reply;
    handle_app_command(
        *shared, "stock_document", dump_json(arguments), [&](CommandReply r) { reply = std::move(r); },
        CommandOrigin{.window_label = window, .documents = windows.get()});
    host->run_until([&] { return reply.has_value(); });
    if (!reply->ok) return reply->body;
    return reply->body == R"({"ok":true})" ? "ok" : "unexpected reply " + reply->body;
  }

  std::string run_job(const std::string& action, const Json& args, std::optional<std::string> as = {}) {
    return run_command(Json{{"token", as ? *as : token}, {"args", args}, {"action", action}});
  }

  std::int64_t exports() { return count_audit_rows(*shared, "COMMERCIAL_EXPORTED"); }

  // Job folders left in the temporary folder.
  static int job_folders() {
    int count = 0;
    for (const auto& entry : fs::directory_iterator(root / "tmp"))
      count += entry.path().filename().string().starts_with("document-");
    return count;
  }

  // The size of the page that commercial.print builds for `args`.
  std::size_t page_bytes(const Json& args) {
    std::size_t bytes = 0;
    shared->with_lock([&](AppState& s) {
      auto page = dispatch_operation(s, token, "commercial.print", args);
      if (page) bytes = (*page)["html"].get_ref<const std::string&>().size();
    });
    return bytes;
  }

  // Saves the company profile (the letterhead of every page).
  void set_company(const Json& profile) {
    shared->with_lock([&](AppState& s) { ASSERT_TRUE(dispatch_operation(s, token, "company.save", profile)); });
  }

  // Print arguments whose page is exactly `bytes` long.
  Json args_of_page_size(std::size_t bytes) {
    Json rows = Json::array();
    for (int i = 0; i < 1000; ++i) rows.push_back({std::string(1800, 'x')});
    Json args = page_args({{"headers", {"Texte"}}, {"rows", rows}});
    const auto measured = static_cast<long>(page_bytes(args));
    long missing = static_cast<long>(bytes) - measured;
    for (auto& row : args["rows"]) {
      if (missing == 0) break;
      const long length = static_cast<long>(row[0].get_ref<const std::string&>().size());
      const long next = std::clamp(length + missing, 1L, 2000L);
      row[0] = std::string(static_cast<std::size_t>(next), 'x');
      missing -= next - length;
    }
    EXPECT_EQ(page_bytes(args), bytes);
    return args;
  }

  static inline fs::path root;
  static inline std::vector<std::pair<const char*, std::optional<std::string>>> saved_environment;
  static inline std::unique_ptr<shell::DocumentHost> host;
  std::string token;
  fs::path out;
  fs::path data_dir;
  std::unique_ptr<SharedAppState> shared;
  std::unique_ptr<CountingWindows> windows;
};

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

// The fonts a PDF embeds, one "name type" line each, from pdffonts.
std::string pdf_fonts(const fs::path& pdf) {
  return command_output("pdffonts '" + pdf.string() + "' 2>&1 | tail -n +3 | awk '{print $1}' | sed 's/^[A-Z]*+//' | sort -u");
}

// A PDF embeds its fonts whole: documents are drawn in the small print font
// only, in its regular and bold faces, and their text still reads back.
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
      {"ar", "وصل الإخراج", "برغي سداسي الرأس من الفولاذ المقاوم للصدأ", 10, 300'000},
      {"fr", "État du stock", "Vis à tête hexagonale inox A2 M6 x 40 mm (lot)", 220, 600'000},
      {"ar", "حالة المخزون", "برغي سداسي الرأس من الفولاذ المقاوم للصدأ", 220, 600'000},
  };
  for (const Case& c : cases) {
    const std::string name = std::string(c.language) + "-" + std::to_string(c.rows);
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
    const std::string text = one_line(pdf_text(target));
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
    host->print_dialogs_to_file(printed);
    const int printed_before = host->print_dialogs_printed();
    ASSERT_EQ(run_job("print", page_args({{"orientation", c.orientation}})), "ok") << c.orientation;
    bool gave_up = false;
    const TimerId limit = host->windows().start_timer(std::chrono::seconds(60), [&] { gave_up = true; });
    host->run_until([&] { return gave_up || host->print_dialogs_printed() > printed_before; });
    host->windows().cancel_timer(limit);
    host->print_dialogs_to_file({});
    ASSERT_FALSE(gave_up) << c.orientation << ": nothing was printed";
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

}  // namespace
}  // namespace depot::testing
