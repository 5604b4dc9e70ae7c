#pragma once
// The document command through the real window shell, in the virtual display
// the native test program runs in: one document host for the whole program,
// a signed-in data folder per test, and PDFs read back with the poppler tools.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <unicode/normalizer2.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "document_output/document_job.hpp"
#include "engine/dispatcher.hpp"
#include "engine/engine_fixture.hpp"
#include "lib/app_commands.hpp"
#include "lib/startup.hpp"
#include "shell/desktop_shell.hpp"
#include "support/shared_state_audit.hpp"

namespace depot::testing {

namespace fs = std::filesystem;

// The output of a shell command line.
inline std::string command_output(const std::string& command) {
  std::string out;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) return out;
  std::array<char, 4096> buffer{};
  for (std::size_t n; (n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0;) out.append(buffer.data(), n);
  ::pclose(pipe);
  return out;
}

// The text in NFKC: Arabic comes back from a PDF as the shaped presentation
// forms of its letters.
inline std::string nfkc(const std::string& text) {
  UErrorCode status = U_ZERO_ERROR;
  const icu::Normalizer2* normalizer = icu::Normalizer2::getNFKCInstance(status);
  if (U_FAILURE(status)) return text;
  std::string normalized;
  normalizer->normalize(icu::UnicodeString::fromUTF8(text), status).toUTF8String(normalized);
  return U_FAILURE(status) ? text : normalized;
}

// The PDF's text as pdftotext reads it.
inline std::string pdf_raw_text(const fs::path& pdf) {
  return command_output("pdftotext '" + pdf.string() + "' - 2>&1");
}

// The PDF's text, in NFKC.
inline std::string pdf_text(const fs::path& pdf) { return nfkc(pdf_raw_text(pdf)); }

// The text with every run of white space made one space: a cell's text
// comes back from the PDF in the lines it was wrapped into.
inline std::string one_line(const std::string& text) {
  std::string joined;
  for (char c : text) {
    const bool space = c == ' ' || c == '\n' || c == '\f';
    if (!space) joined += c;
    else if (!joined.empty() && joined.back() != ' ') joined += ' ';
  }
  return joined;
}

// Width and height in points of the first page, from pdfinfo.
inline std::pair<double, double> page_size(const fs::path& pdf) {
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
  // The watch over its print windows runs on the real windows' timers, which
  // outlive this test's windows.
  ~CountingWindows() override {
    if (session_watch) real_.cancel_timer(*session_watch);
  }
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

  // Runs a print job whose dialog is answered by printing to `file`; false
  // when nothing was printed within a minute.
  bool print_through_dialog(const Json& args, const fs::path& file) {
    host->print_dialogs_to_file(file);
    const int printed_before = host->print_dialogs_printed();
    if (run_job("print", args) != "ok") return false;
    bool gave_up = false;
    const TimerId limit = host->windows().start_timer(std::chrono::seconds(60), [&] { gave_up = true; });
    host->run_until([&] { return gave_up || host->print_dialogs_printed() > printed_before; });
    host->windows().cancel_timer(limit);
    host->print_dialogs_to_file({});
    return !gave_up;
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

}  // namespace depot::testing
