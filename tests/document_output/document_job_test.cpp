// The document job against a scripted window shell: what it hands to the
// window, and how every way a job can end leaves the disk and the reply.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <map>

#include "document_output/base64_decode.hpp"
#include "document_output/document_job.hpp"
#include "document_output/file_text.hpp"
#include "engine/engine_fixture.hpp"
#include "lib/app_commands.hpp"
#include "support/shared_state_audit.hpp"

namespace depot::testing {
namespace {

namespace fs = std::filesystem;

// The smallest content that the PDF cases below treat as a valid PDF.
const std::string kPdf = "%PDF-1.7\n1 0 obj\n<<>>\nendobj\n%%EOF\n";

// Records what the job asks and lets the test play the web view's part.
class ScriptedWindows : public DocumentWindows {
 public:
  explicit ScriptedWindows(fs::path temporary) : temporary_(std::move(temporary)) {}
  // A job still held ends now, while the rest is still here.
  ~ScriptedWindows() override { job.reset(); }

  fs::path temporary_folder() override { return temporary_; }
  // Window ids are plans.size() after the push, so the first window is 1 and the latest id always
  // equals the number of plans; the session test relies on this.
  std::optional<WindowId> create_window(const DocumentWindowPlan& plan) override {
    if (refuse_window) return std::nullopt;
    plans.push_back(plan);
    return plans.size();
  }
  // With keep_job false the handed pointer is dropped and nobody can report a result; that case
  // expects PDF_ERROR with no played ending.
  bool prepare(WindowId, std::shared_ptr<DocumentJob> handed) override {
    if (refuse_prepare) return false;
    if (keep_job) job = std::move(handed);
    return true;
  }
  void close_window(WindowId window) override { closed.push_back(window); }
  // Timers are stored, never run: the test fires one by calling its function, and ids start at 1.
  TimerId start_timer(std::chrono::milliseconds delay, std::function<void()> fire) override {
    timers[++last_timer] = {delay, std::move(fire)};
    return last_timer;
  }
  // A cancelled timer is erased, so an empty map at the end shows the job cancelled every timer it
  // started.
  void cancel_timer(TimerId timer) override { timers.erase(timer); }

  bool refuse_window = false;
  bool refuse_prepare = false;
  bool keep_job = true;
  std::vector<DocumentWindowPlan> plans;
  std::shared_ptr<DocumentJob> job;
  std::vector<WindowId> closed;
  std::map<TimerId, std::pair<std::chrono::milliseconds, std::function<void()>>> timers;
  TimerId last_timer = 0;

 private:
  fs::path temporary_;
};

class DocumentJobTest : public EngineTest {
 protected:
  // The admin is set up and signed in before state is moved into SharedAppState below.
  void SetUp() override {
    EngineTest::SetUp();
    set_up_admin();
    token = sign_in("admin", kAdminPassword);
    fs::create_directories(folder / "tmp");
    fs::create_directories(folder / "out");
    windows = std::make_unique<ScriptedWindows>(folder / "tmp");
    shared = std::make_unique<SharedAppState>(std::move(state));
  }
  // windows goes first so a job it still holds ends while the shared state it may touch still
  // exists.
  void TearDown() override {
    windows.reset();
    shared.reset();
    EngineTest::TearDown();
  }

  // update() lets extra replace keys or add new ones, so a test can change orientation or add a
  // path.
  Json page_args(Json extra = Json::object()) const {
    Json args{{"title", "Etat du stock"},
              {"headers", {"Produit", "Quantite"}},
              {"rows", Json::array({Json::array({"Vis", "12"})})},
              {"details", Json::array()},
              {"language", "fr"},
              {"orientation", "portrait"}};
    args.update(extra);
    return args;
  }

  // Starts a job; its reply lands in `reply` (at once, or when the test
  // plays the web view's part).
  void start(const std::string& action, Json args) {
    // Cleared per start, so the EXPECT in the callback catches a job that answers twice.
    reply.reset();
    output_document(*shared, windows.get(), DocumentRequest{"main", token, std::move(args), action},
                    [this](Result<void> done) {
                      EXPECT_FALSE(reply) << "answered twice";
                      reply = done ? std::string("ok") : done.error();
                    });
  }

  // Plays the web view's answer by sending the outcome into the held job's result slot; needs a
  // job that was kept.
  void report(JobOutcome outcome) {
    ASSERT_TRUE(windows->job);
    send_job_result(*windows->job->result_slot, std::move(outcome));
  }

  bool temporary_folder_empty() const { return fs::is_empty(folder / "tmp"); }

  // Counts COMMERCIAL_EXPORTED audit rows, one per PDF saved at its target.
  std::int64_t exports() { return count_audit_rows(*shared, "COMMERCIAL_EXPORTED"); }

  std::string token;
  std::unique_ptr<ScriptedWindows> windows;
  std::unique_ptr<SharedAppState> shared;
  std::optional<std::string> reply;
};

TEST_F(DocumentJobTest, HandsTheWindowItsMarkedPageAndNothingElse) {
  start("pdf", page_args({{"path", (folder / "out" / "stock.pdf").string()}, {"orientation", "landscape"}}));
  // No reply yet: the job waits for the web view.
  ASSERT_FALSE(reply) << *reply;
  ASSERT_EQ(windows->plans.size(), 1u);
  const DocumentWindowPlan& plan = windows->plans[0];
  const DocumentJob& job = *windows->job;
  EXPECT_EQ(plan.title, "Korvel Depot One \u2014 Document");
  EXPECT_EQ(plan.initial_address, "about:blank");
  EXPECT_FALSE(plan.visible);
  EXPECT_EQ(plan.width, 1000);
  EXPECT_EQ(plan.height, 800);
  EXPECT_EQ(plan.label, job.label);
  EXPECT_TRUE(job.landscape);
  EXPECT_FALSE(job.print);

  // A private folder named by the label holds the PDF to come.
  ASSERT_TRUE(job.label.starts_with("document-"));
  // The label is "document-" (9 characters) followed by 36 more.
  EXPECT_EQ(job.label.size(), 9u + 36u);
  EXPECT_EQ(job.pdf_path, folder / "tmp" / job.label / "document.pdf");
  struct stat info{};
  ASSERT_EQ(::stat((folder / "tmp" / job.label).c_str(), &info), 0);
  // 0700: only the owner can enter the job's folder.
  EXPECT_EQ(info.st_mode & 0777, 0700u);

  // The page travels as a data address and carries the job's marker.
  const std::string prefix = "data:text/html;charset=utf-8;base64,";
  // The page travels base64-encoded in a data address; decoding it strictly exposes the HTML so
  // the marker can be checked.
  ASSERT_TRUE(job.data_address->starts_with(prefix));
  const auto bytes = decode_base64_strict(std::string_view(*job.data_address).substr(prefix.size()));
  ASSERT_TRUE(bytes);
  const std::string page(bytes->begin(), bytes->end());
  EXPECT_NE(page.find("<meta name=\"korvel-document\" content=\"" + job.label + "\"></head>"), std::string::npos);
  EXPECT_NE(page.find("Etat du stock"), std::string::npos);

  // The data address is allowed only whole: a copy cut four characters short is refused, so
  // matching is exact, not by prefix.
  EXPECT_TRUE(plan.allow_navigation("about:blank"));
  EXPECT_TRUE(plan.allow_navigation(*job.data_address));
  EXPECT_FALSE(plan.allow_navigation("https://example.com/"));
  EXPECT_FALSE(plan.allow_navigation(job.data_address->substr(0, job.data_address->size() - 4)));

  EXPECT_EQ(marker_script(job.label),
            "document.querySelector('meta[name=korvel-document]')?.content === '" + job.label + "'");
  // A PDF job starts exactly one timer, its 90-second time limit.
  ASSERT_EQ(windows->timers.size(), 1u);
  EXPECT_EQ(windows->timers.begin()->second.first, std::chrono::seconds(90));
}

// Only the exact string "landscape" turns landscape on; other case, another value or a missing key
// leave portrait.
TEST_F(DocumentJobTest, PrintsWithLandscapeSettingsOnlyWhenAskedExactly) {
  const std::pair<Json, bool> cases[] = {
      {"landscape", true}, {"portrait", false}, {"auto", false}, {"Landscape", false}, {nullptr, false}};
  for (const auto& [orientation, landscape] : cases) {
    Json args = page_args();
    if (orientation.is_null()) args.erase("orientation");
    else args["orientation"] = orientation;
    start("print", args);
    ASSERT_TRUE(windows->job) << orientation;
    EXPECT_EQ(windows->job->landscape, landscape) << orientation;
    // A successful report ends each job before the next one starts.
    report({});
  }
}

TEST_F(DocumentJobTest, EveryEndingRemovesTheTemporaryFolder) {
  const fs::path target = folder / "out" / "stock.pdf";
  // Plays the web view writing its output where the job expects the PDF.
  const auto write_pdf = [this](const std::string& bytes) {
    std::ofstream(windows->job->pdf_path, std::ios::binary) << bytes;
  };
  // Each case sets the shell up, starts a PDF job, then plays the web view.
  struct Case {
    const char* name;
    std::function<void()> set_up;
    std::function<void()> play;
    const char* reply;
    bool window_closed;
  };
  const auto nothing = [] {};
  // Every ending must answer its code once, close the window only if one was made, cancel all
  // timers, empty the temporary folder and leave no file at the target; in the last case the first
  // failure wins over a valid PDF reported after it.
  const Case cases[] = {
      {"no window", [this] { windows->refuse_window = true; }, nothing, "PRINT_UNAVAILABLE", false},
      {"web view unreachable", [this] { windows->refuse_prepare = true; }, nothing, "PRINT_UNAVAILABLE", true},
      {"callbacks dropped unanswered", [this] { windows->keep_job = false; }, nothing, "PDF_ERROR", true},
      {"time limit", nothing, [this] { windows->timers.begin()->second.second(); }, "PDF_ERROR", true},
      {"printing failed", nothing, [this] { report(fail("PDF_ERROR")); }, "PDF_ERROR", true},
      {"no file written", nothing, [this] { report({}); }, "PDF_ERROR", true},
      {"not a PDF", nothing, [&] { write_pdf("<html>not a pdf</html>"); report({}); }, "PDF_ERROR", true},
      {"first result wins", nothing, [&] { report(fail("PDF_ERROR")); write_pdf(kPdf); report({}); }, "PDF_ERROR",
       true},
  };
  for (const Case& c : cases) {
    // A fresh shell per case, so the refusal flags and records of one case don't reach the next.
    windows = std::make_unique<ScriptedWindows>(folder / "tmp");
    c.set_up();
    start("pdf", page_args({{"path", target.string()}}));
    // Playing is skipped when the job already answered during start.
    if (!reply) c.play();
    ASSERT_TRUE(reply) << c.name;
    EXPECT_EQ(*reply, c.reply) << c.name;
    EXPECT_EQ(windows->closed.size(), c.window_closed ? 1u : 0u) << c.name;
    EXPECT_TRUE(windows->timers.empty()) << c.name;
    EXPECT_TRUE(temporary_folder_empty()) << c.name;
    EXPECT_FALSE(fs::exists(target)) << c.name;
  }
  // No failed ending writes an export audit row.
  EXPECT_EQ(exports(), 0);
}

TEST_F(DocumentJobTest, APrintedPdfIsSavedAtTheTargetWithItsAuditRow) {
  const fs::path target = folder / "out" / "stock.pdf";
  start("pdf", page_args({{"path", target.string()}}));
  ASSERT_FALSE(reply) << *reply;
  std::ofstream(windows->job->pdf_path, std::ios::binary) << kPdf;
  report({});
  ASSERT_EQ(reply, "ok");
  EXPECT_EQ(file_text(target), kPdf);
  EXPECT_EQ(windows->closed.size(), 1u);
  EXPECT_TRUE(temporary_folder_empty());
  EXPECT_EQ(exports(), 1);

  // A file that appears at the target while the page prints is kept.
  const fs::path later = folder / "out" / "later.pdf";
  start("pdf", page_args({{"path", later.string()}}));
  ASSERT_FALSE(reply) << *reply;
  // A file made at the target while printing is kept: the job answers FILE_EXISTS instead of
  // overwriting, and writes no audit row.
  std::ofstream(later) << "theirs";
  std::ofstream(windows->job->pdf_path, std::ios::binary) << kPdf;
  report({});
  EXPECT_EQ(reply, "FILE_EXISTS");
  EXPECT_EQ(file_text(later), "theirs");
  EXPECT_TRUE(temporary_folder_empty());
  EXPECT_EQ(exports(), 1);
}

// A print job answers "ok" once printed and leaves its window open; it still uses and clears a
// temporary folder.
TEST_F(DocumentJobTest, APrintJobLeavesItsWindowToTheUser) {
  // `path` never reaches the page operation: no HTML file is written.
  const fs::path html = folder / "out" / "page.html";
  start("print", page_args({{"path", html.string()}}));
  ASSERT_FALSE(reply);
  EXPECT_FALSE(windows->job->pdf_path.empty());
  report({});
  EXPECT_EQ(reply, "ok");
  EXPECT_TRUE(windows->closed.empty());
  EXPECT_TRUE(temporary_folder_empty());
  EXPECT_FALSE(fs::exists(html));
}

// A print belongs to its user's session from its start: a request that ends
// the session (sign-out) or finds it lapsed, or the watch while nothing is
// asked, closes its window, and a job still preparing its window ends then
// with UNAUTHORIZED, showing nothing.
TEST_F(DocumentJobTest, APrintWindowClosesWhenItsSessionEnds) {
  // Sends one stock_request through the command handler, with the scripted shell as the origin's
  // windows, and returns the reply body.
  const auto request = [&](const Json& session, std::string_view operation, const Json& args = Json::object()) {
    std::optional<CommandReply> answer;
    handle_app_command(
        *shared, "stock_request", dump_json(Json{{"token", session}, {"operation", operation}, {"args", args}}),
        [&](CommandReply r) { answer = std::move(r); }, CommandOrigin{.window_label = "main", .documents = windows.get()});
    EXPECT_TRUE(answer) << operation;
    return answer ? answer->body : std::string();
  };
  // The timers a job starts besides its time limit: the session watch.
  const auto watch_fires = [&] {
    // Timers are collected and erased before any fires, so a timer started while firing waits for
    // the next round.
    std::vector<std::function<void()>> due;
    for (auto it = windows->timers.begin(); it != windows->timers.end();) {
      if (it->second.first == kDocumentTimeLimit) {
        ++it;
        continue;
      }
      due.push_back(std::move(it->second.second));
      it = windows->timers.erase(it);
    }
    for (const auto& fire : due) fire();
  };
  const Json admin{{"username", "admin"}, {"password", kAdminPassword}};
  const auto sign_out = [&](const std::string& session) { request(session, "auth.logout"); };
  const auto stay_signed_in = [&](const std::string& session) {
    request(session, "auth.me");
    watch_fires();
  };
  const auto lapse_unasked = [&](const std::string&) {
    // Moves the fixture clock forward far enough for the session to lapse, with no request made.
    now += 1801;
    watch_fires();
  };
  enum class When { Shown, Preparing };
  struct Case {
    const char* name;
    When when;
    std::function<void(const std::string& session)> then;
    bool closes;
    const char* reply;
  };
  // Shown cases report success first, so the window is up; Preparing cases leave the job waiting
  // on the web view, where an ended session answers UNAUTHORIZED and a live one leaves it
  // unanswered.
  const Case cases[] = {
      {"signed out", When::Shown, sign_out, true, "ok"},
      {"lapsed, then any request",
       When::Shown,
       [&](const std::string&) {
         now += 1801;
         request(nullptr, "app.info");
       },
       true, "ok"},
      {"lapsed, nothing asked", When::Shown, lapse_unasked, true, "ok"},
      {"still signed in", When::Shown, stay_signed_in, false, "ok"},
      {"someone signs in besides", When::Shown, [&](const std::string&) { request(nullptr, "auth.login", admin); },
       false, "ok"},
      {"signed out while preparing", When::Preparing, sign_out, true, "UNAUTHORIZED"},
      {"lapsed while preparing, nothing asked", When::Preparing, lapse_unasked, true, "UNAUTHORIZED"},
      {"lapsed, found right before showing",
       When::Preparing,
       [&](const std::string&) {
         now += 1801;
         EXPECT_FALSE(windows->job->still_wanted());
       },
       true, "UNAUTHORIZED"},
      {"still signed in while preparing", When::Preparing, stay_signed_in, false, ""},
  };
  for (const Case& c : cases) {
    // A new sign-in per case, so each job belongs to a fresh session.
    token = Json::parse(request(nullptr, "auth.login", admin))["token"].get<std::string>();
    start("print", page_args());
    if (c.when == When::Shown) report({});
    // The window just made, as ids equal the plan count.
    const WindowId window = windows->plans.size();
    // Closes from earlier cases are cleared so only this case's are compared.
    windows->closed.clear();
    c.then(token);
    EXPECT_EQ(windows->closed == std::vector<WindowId>{window}, c.closes) << c.name;
    EXPECT_EQ(reply.value_or(""), c.reply) << c.name;
    // Right before showing the window or opening its dialog, the shell asks.
    EXPECT_EQ(windows->job->still_wanted(), !c.closes) << c.name;
    if (c.when == When::Preparing && c.closes) {
      // The web view finishing its page afterwards changes nothing.
      report({});
      EXPECT_EQ(reply.value_or(""), c.reply) << c.name;
      EXPECT_EQ(windows->closed.size(), 1u) << c.name;
    }
    // Signing out ends the session, and with it every watch the job started.
    request(token, "auth.logout");
    // Nothing is left to watch: no timer stays behind.
    EXPECT_TRUE(windows->timers.empty()) << c.name;
    EXPECT_TRUE(temporary_folder_empty()) << c.name;
  }
}

// With no windows at all, a job that passes its checks answers PRINT_UNAVAILABLE and leaves no
// temporary folder.
TEST_F(DocumentJobTest, WithoutWindowsAJobThatPassesItsChecksIsUnavailable) {
  reply.reset();
  output_document(*shared, nullptr, DocumentRequest{"main", token, page_args(), "print"},
                  [this](Result<void> done) { reply = done ? std::string("ok") : done.error(); });
  EXPECT_EQ(reply, "PRINT_UNAVAILABLE");
  EXPECT_TRUE(temporary_folder_empty());
}

TEST_F(DocumentJobTest, APoisonedStateAnswersStorageError) {
  // A throw inside with_lock poisons the shared state; the next job answers STORAGE_ERROR before
  // asking for any window.
  shared->with_lock([](AppState&) { throw std::runtime_error("broken"); });
  start("print", page_args());
  EXPECT_EQ(reply, "STORAGE_ERROR");
  EXPECT_TRUE(windows->plans.empty());
}

}  // namespace
}  // namespace depot::testing
