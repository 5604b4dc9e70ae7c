#pragma once
// Shared state of the GTK + WebKitGTK backend (internal to src/shell/gtk).
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <optional>
#include <string>

#include "shell/desktop_shell.hpp"

namespace depot::shell::gtk {

// The one origin the page is served from. Local storage is kept per origin,
// so the host never changes.
inline constexpr const char* kScheme = "app";
inline constexpr const char* kOrigin = "app://localhost";

// The page posts {cmd, args} to window.webkit.messageHandlers.<kBridgeName>.
inline constexpr const char* kBridgeName = "depotone";

struct GtkShell {
  DesktopApp app;
  GtkApplication* application = nullptr;
  GtkWindow* main_window = nullptr;
  WebKitWebView* web_view = nullptr;
  std::optional<ShellFailure> failure;
  int exit_code = 0;
};

// Serves the embedded files under kOrigin on `context`.
void register_app_scheme(GtkShell& shell, WebKitWebContext* context);

// Answers the page's commands posted on `manager` (the main window's only).
void register_command_bridge(GtkShell& shell, WebKitUserContentManager* manager);

// Creates the main window with its locked-down web view on the start page.
Result<void> open_main_window(GtkShell& shell, const std::filesystem::path& data_dir);

// Runs a dialog command; `done` receives the reply value or the rejection.
void run_dialog_command(GtkShell& shell, std::string_view command, const Json& arguments,
                        std::function<void(Result<Json>)> done);

// Test builds only: runs the script named by the environment once the page
// has loaded, prints its result and ends the program (no-op otherwise).
void attach_test_hooks(GtkShell& shell);

}  // namespace depot::shell::gtk
