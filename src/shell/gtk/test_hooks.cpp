// Test builds only (DEPOTONE_TEST_HOOKS): the native smoke test drives the
// real window through DEPOTONE_SMOKE_SCRIPT, the body of an async JavaScript
// function run in the page once it has loaded. Its result is printed as
// "smoke-result: <text>" (a failure as "smoke-error: <text>", exit code 3),
// then the titles of the windows on screen as "smoke-windows: <JSON list>",
// and the main window closes. With DEPOTONE_SMOKE_CLOSE=1 it is closed as its
// close button closes it, and once it is gone "smoke-closed: <page title>" is
// printed. Release builds compile none of this.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "shell/gtk/gtk_shell.hpp"

namespace depot::shell::gtk {

#ifdef DEPOTONE_TEST_HOOKS

namespace {

// Room for a script that first leaves the window idle, on a loaded machine.
constexpr guint kSmokeTimeoutSeconds = 150;

struct SmokeRun {
  GtkShell* shell;
  std::string script;
  bool close_as_user = false;
  bool started = false;
  bool finished = false;
};

// The titles of the windows on screen, sorted.
Json shown_window_titles() {
  std::vector<std::string> titles;
  GList* toplevels = gtk_window_list_toplevels();
  for (GList* it = toplevels; it != nullptr; it = it->next) {
    auto* window = static_cast<GtkWindow*>(it->data);
    const char* title = gtk_window_get_title(window);
    if (gtk_widget_get_mapped(GTK_WIDGET(window))) titles.emplace_back(title != nullptr ? title : "");
  }
  g_list_free(toplevels);
  std::ranges::sort(titles);
  return titles;
}

void finish(SmokeRun& run, bool ok, const std::string& text) {
  if (run.finished) return;
  run.finished = true;
  std::printf("%s: %s\n", ok ? "smoke-result" : "smoke-error", text.c_str());
  std::printf("smoke-windows: %s\n", dump_json(shown_window_titles()).c_str());
  std::fflush(stdout);
  if (!ok) run.shell->exit_code = 3;
  if (ok && run.close_as_user)
    gtk_window_close(run.shell->main_window);
  else
    gtk_widget_destroy(GTK_WIDGET(run.shell->main_window));
}

void on_window_destroyed(GtkWidget*, gpointer data) {
  auto& run = *static_cast<SmokeRun*>(data);
  const char* title = webkit_web_view_get_title(run.shell->web_view);
  std::printf("smoke-closed: %s\n", title != nullptr ? title : "");
  std::fflush(stdout);
}

void on_script_done(GObject* source, GAsyncResult* result, gpointer data) {
  auto& run = *static_cast<SmokeRun*>(data);
  GError* error = nullptr;
  JSCValue* value = webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(source), result, &error);
  if (value == nullptr) {
    finish(run, false, error != nullptr ? error->message : "no result");
    if (error != nullptr) g_error_free(error);
    return;
  }
  char* text = jsc_value_is_string(value) ? jsc_value_to_string(value) : jsc_value_to_json(value, 0);
  finish(run, true, text != nullptr ? text : "undefined");
  g_free(text);
  g_object_unref(value);
}

void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer data) {
  auto& run = *static_cast<SmokeRun*>(data);
  if (event != WEBKIT_LOAD_FINISHED || run.started) return;
  run.started = true;
  webkit_web_view_call_async_javascript_function(view, run.script.c_str(), -1, nullptr, nullptr, nullptr, nullptr,
                                                 on_script_done, &run);
}

gboolean on_load_failed(WebKitWebView*, WebKitLoadEvent, char* uri, GError* error, gpointer data) {
  finish(*static_cast<SmokeRun*>(data), false, std::string("load failed: ") + (uri ? uri : "") + ": " + error->message);
  return FALSE;
}

gboolean on_timeout(gpointer data) {
  auto& run = *static_cast<SmokeRun*>(data);
  if (run.finished) {
    // Asked to close, the window stayed.
    std::printf("smoke-error: the window did not close\n");
    std::fflush(stdout);
    run.shell->exit_code = 3;
    gtk_widget_destroy(GTK_WIDGET(run.shell->main_window));
  } else {
    finish(run, false, "timed out");
  }
  return G_SOURCE_REMOVE;
}

}  // namespace

void attach_test_hooks(GtkShell& shell) {
  const char* script = std::getenv("DEPOTONE_SMOKE_SCRIPT");
  if (script == nullptr || script[0] == '\0') return;
  // Lives until the process ends, like the window it drives.
  const char* close = std::getenv("DEPOTONE_SMOKE_CLOSE");
  auto* run = new SmokeRun{&shell, script, close != nullptr && std::strcmp(close, "1") == 0};
  if (run->close_as_user) g_signal_connect(shell.main_window, "destroy", G_CALLBACK(on_window_destroyed), run);
  g_signal_connect(shell.web_view, "load-changed", G_CALLBACK(on_load_changed), run);
  g_signal_connect(shell.web_view, "load-failed", G_CALLBACK(on_load_failed), run);
  g_timeout_add_seconds(kSmokeTimeoutSeconds, on_timeout, run);
}

#else

void attach_test_hooks(GtkShell&) {}

#endif

}  // namespace depot::shell::gtk
