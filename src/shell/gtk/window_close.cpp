// Closing the main window is a way of leaving the page, so the page is asked
// first: it may hold unsaved work behind its leave guard. The window's close
// button raises the page's close request; a page that takes the question
// (the event's default prevented) closes the window itself with the
// "window_close" command once the user agrees. A page that does not take it,
// or cannot answer, lets the window close at once, and a second press of the
// close button while the page has not answered closes it anyway.
#include "shell/gtk/gtk_shell.hpp"

namespace depot::shell::gtk {

namespace {

// Answers false when the page took the question.
constexpr const char* kCloseRequest =
    "window.dispatchEvent(new Event('depotone.closeRequest', {cancelable: true}))";

void on_close_answer(GObject* view, GAsyncResult* result, gpointer data) {
  auto& shell = *static_cast<GtkShell*>(data);
  GError* error = nullptr;
  JSCValue* value = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(view), result, &error);
  const bool page_asks = value != nullptr && jsc_value_is_boolean(value) && !jsc_value_to_boolean(value);
  if (value != nullptr) g_object_unref(value);
  if (error != nullptr) g_error_free(error);
  if (shell.close_agreed || !shell.close_question_pending) return;  // the window is closing already
  shell.close_question_pending = false;
  if (!page_asks) close_main_window(shell);
}

gboolean on_delete(GtkWidget*, GdkEvent*, gpointer data) {
  auto& shell = *static_cast<GtkShell*>(data);
  if (shell.close_agreed) return FALSE;
  if (shell.close_question_pending) {
    // Pressed again before the page answered: it may never answer.
    shell.close_agreed = true;
    return FALSE;
  }
  shell.close_question_pending = true;
  webkit_web_view_evaluate_javascript(shell.web_view, kCloseRequest, -1, nullptr, nullptr, nullptr, on_close_answer,
                                      &shell);
  return TRUE;
}

gboolean close_when_idle(gpointer data) {
  auto& shell = *static_cast<GtkShell*>(data);
  if (shell.close_agreed) return G_SOURCE_REMOVE;  // closing already
  shell.close_agreed = true;
  gtk_window_close(shell.main_window);
  return G_SOURCE_REMOVE;
}

}  // namespace

void guard_main_window_close(GtkShell& shell) {
  g_signal_connect(shell.main_window, "delete-event", G_CALLBACK(on_delete), &shell);
}

void close_main_window(GtkShell& shell) {
  // From the main loop, never from inside a reply to the page the window holds.
  g_idle_add(close_when_idle, &shell);
}

}  // namespace depot::shell::gtk
