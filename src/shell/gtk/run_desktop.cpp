// The GTK backend's event loop: one running instance per user session (GTK's
// unique application, keyed on the application id over the session bus),
// whose first activation runs the set-up hook and opens the main window. A
// later launch hands its activation to that instance, which brings its window
// forward, and ends without opening anything. With no session bus an
// instance cannot be found, and each launch runs on its own.
#include "shell/gtk/gtk_shell.hpp"

namespace depot::shell {

std::string setup_failure(std::string_view error) {
  return "Failed to setup app: error encountered during setup hook: " + std::string(error);
}

namespace gtk {
namespace {

void on_activate(GtkApplication* application, gpointer data) {
  auto& shell = *static_cast<GtkShell*>(data);
  if (shell.activated) {
    if (shell.main_window != nullptr) gtk_window_present(shell.main_window);
    return;
  }
  shell.activated = true;
  auto data_dir = shell.app.setup();
  if (!data_dir) {
    shell.failure = ShellFailure{setup_failure(data_dir.error())};
    g_application_quit(G_APPLICATION(application));
    return;
  }
  if (auto opened = open_main_window(shell, *data_dir); !opened) {
    shell.failure = ShellFailure{opened.error()};
    g_application_quit(G_APPLICATION(application));
    return;
  }
  // Cleared when the window goes, so that a launch after that finds none.
  g_object_add_weak_pointer(G_OBJECT(shell.main_window), reinterpret_cast<gpointer*>(&shell.main_window));
}

}  // namespace
}  // namespace gtk

namespace gtk {

std::optional<ShellFailure> start_toolkit(const std::string& application_id) {
  if (!gtk_init_check(nullptr, nullptr)) {
    const char* display = g_getenv("DISPLAY");
    return ShellFailure{std::string("cannot open display: ") + (display != nullptr ? display : "")};
  }
  g_set_prgname(application_id.c_str());
  apply_desktop_identity(application_id);
  return std::nullopt;
}

}  // namespace gtk

std::expected<int, ShellFailure> run_desktop(DesktopApp app) {
  if (auto failure = gtk::start_toolkit(app.application_id)) return std::unexpected(*failure);
  gtk::GtkShell shell;
  shell.app = std::move(app);
  g_set_application_name(shell.app.main_window.title.c_str());
  shell.application = gtk_application_new(shell.app.application_id.c_str(), G_APPLICATION_DEFAULT_FLAGS);
  if (shell.application == nullptr) return std::unexpected(ShellFailure{"the application cannot be created"});
  g_signal_connect(shell.application, "activate", G_CALLBACK(gtk::on_activate), &shell);
  // The program reads no command-line option: GTK sees none.
  const int status = g_application_run(G_APPLICATION(shell.application), 0, nullptr);
  if (shell.main_window != nullptr)
    g_object_remove_weak_pointer(G_OBJECT(shell.main_window), reinterpret_cast<gpointer*>(&shell.main_window));
  g_object_unref(shell.application);
  if (shell.failure) return std::unexpected(*shell.failure);
  return status != 0 ? status : shell.exit_code;
}

}  // namespace depot::shell
