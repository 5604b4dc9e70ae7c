#pragma once
// The window shell seen from the rest of the program: no toolkit type appears
// here, so another backend (WebView2 on Windows) can implement run_desktop()
// against the same description. Only the files under src/shell/gtk include
// GTK or WebKit.
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "lib/app_commands.hpp"
#include "lib/result.hpp"
#include "lib/served_files.hpp"

namespace depot::shell {

struct WindowSettings {
  std::string label;
  std::string title;
  int width = 0;
  int height = 0;
  int min_width = 0;
  int min_height = 0;
};

struct DesktopApp {
  std::string application_id;
  WindowSettings main_window;
  std::shared_ptr<const ServedFiles> files;  // served under the app origin
  std::string content_security_policy;       // sent with every served file

  // Runs once on the main thread before any window exists. Yields the data
  // folder (the web view keeps its local storage under it) or the failure
  // text; a failure ends start-up without a window.
  std::function<Result<std::filesystem::path>()> setup;

  // The application's commands from the page, with the calling window and
  // the shell's document windows; false for a name it does not answer. The
  // shell answers the dialog commands itself.
  std::function<bool(const CommandOrigin& origin, std::string_view command, std::string_view arguments_json,
                     const CommandReplyFn& reply)>
      commands;
};

// Why start-up was abandoned, as one line.
struct ShellFailure {
  std::string description;
};

// Runs the application until its main window closes and returns the exit
// code of a normal end; a shell that cannot start, or a failed set-up, yields
// its description instead.
std::expected<int, ShellFailure> run_desktop(DesktopApp app);

// The failure text of a set-up hook that failed with `error`.
std::string setup_failure(std::string_view error);

// The document windows without the application's main window, for the test
// tools and the benchmarks: the toolkit runs on the calling thread, which
// must own a display.
class DocumentHost {
 public:
  virtual ~DocumentHost() = default;
  virtual DocumentWindows& windows() = 0;
  // Runs the event loop until `done` answers true.
  virtual void run_until(const std::function<bool()>& done) = 0;
  // With `cancel_print_dialogs`, every print dialog is cancelled as soon as
  // it is shown and its window closed; this counts them.
  virtual int print_dialogs_cancelled() const = 0;
  // From now on, print dialogs are answered instead by printing to `file`
  // through the file printer; an empty path: cancelled again. Counts the
  // prints that have ended.
  virtual void print_dialogs_to_file(std::filesystem::path file) = 0;
  virtual int print_dialogs_printed() const = 0;
};

struct DocumentHostOptions {
  std::string application_id;
  bool cancel_print_dialogs = false;
};

std::expected<std::unique_ptr<DocumentHost>, ShellFailure> open_document_host(const DocumentHostOptions& options);

}  // namespace depot::shell
