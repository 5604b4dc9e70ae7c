#pragma once
// Shared state of the GTK + WebKitGTK backend (internal to src/shell/gtk).
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>

#include "document_output/document_job.hpp"

#include "shell/desktop_shell.hpp"

namespace depot::shell::gtk {

// The one origin the page is served from. Local storage is kept per origin,
// so the host never changes.
inline constexpr const char* kScheme = "app";
inline constexpr const char* kOrigin = "app://localhost";

// The page posts {cmd, args} to window.webkit.messageHandlers.<kBridgeName>.
inline constexpr const char* kBridgeName = "depotone";

// The hidden document windows of the document job, each with its own web
// view: no command bridge, no page script, no developer extras, no new
// windows, and only the navigations its job allows.
class GtkDocumentWindows final : public DocumentWindows {
 public:
  explicit GtkDocumentWindows(bool cancel_print_dialogs = false) : cancel_print_dialogs_(cancel_print_dialogs) {}
  ~GtkDocumentWindows() override;
  GtkDocumentWindows(const GtkDocumentWindows&) = delete;
  GtkDocumentWindows& operator=(const GtkDocumentWindows&) = delete;

  std::filesystem::path temporary_folder() override;
  std::optional<WindowId> create_window(const DocumentWindowPlan& plan) override;
  bool prepare(WindowId window, std::shared_ptr<DocumentJob> job) override;
  void close_window(WindowId window) override;
  // Every document window, with its print dialog (the program is ending).
  void close_all();
  TimerId start_timer(std::chrono::milliseconds delay, std::function<void()> fire) override;
  void cancel_timer(TimerId timer) override;

  // Test tools: cancel each print dialog once shown, or answer it by printing
  // to `print_file` through the file printer, then close its window.
  bool cancels_print_dialogs() const { return cancel_print_dialogs_; }
  void count_cancelled_print_dialog() { ++print_dialogs_cancelled_; }
  int print_dialogs_cancelled() const { return print_dialogs_cancelled_; }
  std::filesystem::path print_file;
  int print_dialogs_printed = 0;

 private:
  struct Window {
    GtkWidget* window = nullptr;
    WebKitWebView* view = nullptr;
  };
  struct Timer;
  static void forget_window(GtkWidget* window, gpointer data);
  static gboolean fire_timer(gpointer data);

  WebKitWebContext* context();

  bool cancel_print_dialogs_ = false;
  int print_dialogs_cancelled_ = 0;
  WebKitWebContext* context_ = nullptr;
  std::unordered_map<WindowId, Window> windows_;
  WindowId next_window_ = 1;
  std::unordered_map<TimerId, guint> timers_;  // -> GLib source id
  TimerId next_timer_ = 1;
};

// Sets up the job in the window's web view: A4 print settings in the job's
// orientation with the page's margins, the marked page loaded, the marker
// checked after each finished load, then (once) the page laid out page by
// page and the print dialog or the PDF.
// Every failure is reported through the job's result slot.
void prepare_document_webview(GtkDocumentWindows& windows, GtkWindow* window, WebKitWebView* view,
                              std::shared_ptr<DocumentJob> job);

// Draws every document window's text in the printed documents' own font.
void add_print_font(WebKitUserContentManager* manager);

// Scripts of the document window for pages whose printable area is
// `page_width_mm` × `page_height_mm`. The first turns the page's print rules
// on and makes the page as wide as that area; run before the page is first
// laid out, it spares a second layout of the whole page. The second does the
// same if need be, fits the page's table to that width (smaller type rather
// than words cut in two), then splits it into one table per page, each with
// the table's header; it evaluates to the number of pages of the table.
std::string printed_width_script(double page_width_mm);
std::string pagination_script(double page_width_mm, double page_height_mm);

// The part of the second script that fits the page's table to its width:
// smaller type, then long codes broken inside their cells, rather than other
// words cut in two.
std::string table_fit_script();

// The application's icon (the default of every window) and no recent-files
// list; run before any window exists.
void apply_desktop_identity(const std::string& application_id);

// Initialises GTK on the calling thread with the application's identity; the
// failure when there is no display.
std::optional<ShellFailure> start_toolkit(const std::string& application_id);

struct GtkShell {
  DesktopApp app;
  std::unique_ptr<GtkDocumentWindows> documents = std::make_unique<GtkDocumentWindows>();
  GtkApplication* application = nullptr;
  GtkWindow* main_window = nullptr;
  WebKitWebView* web_view = nullptr;
  bool activated = false;  // the set-up hook has run (or failed)
  std::optional<ShellFailure> failure;
  int exit_code = 0;
  // Closing the main window: the page has been asked and not yet answered;
  // the window may close without asking again.
  bool close_question_pending = false;
  bool close_agreed = false;
};

// A web view's "decide-policy": a navigation goes ahead only when `allow`
// accepts its address, a new window never opens, and responses keep
// WebKit's own decision.
gboolean decide_by_address(WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                           const std::function<bool(std::string_view)>& allow);

// Serves the embedded files under kOrigin on `context`.
void register_app_scheme(GtkShell& shell, WebKitWebContext* context);

// Answers the page's commands posted on `manager` (the main window's only).
void register_command_bridge(GtkShell& shell, WebKitUserContentManager* manager);

// Creates the main window with its locked-down web view on the start page.
Result<void> open_main_window(GtkShell& shell, const std::filesystem::path& data_dir);

// The main window's close button asks the page first (window_close.cpp);
// close_main_window closes it without asking, as the page's "window_close"
// command does once the page agreed.
void guard_main_window_close(GtkShell& shell);
void close_main_window(GtkShell& shell);

// Runs a dialog command; `done` receives the reply value or the rejection.
void run_dialog_command(GtkShell& shell, std::string_view command, const Json& arguments,
                        std::function<void(Result<Json>)> done);

// Test builds only: runs the script named by the environment once the page
// has loaded, prints its result and ends the program (no-op otherwise).
void attach_test_hooks(GtkShell& shell);

}  // namespace depot::shell::gtk
