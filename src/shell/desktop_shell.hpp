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

  // The application's commands from the page; false for a name it does not
  // answer. The shell answers the dialog commands itself.
  std::function<bool(std::string_view command, std::string_view arguments_json, const CommandReplyFn& reply)>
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

}  // namespace depot::shell
