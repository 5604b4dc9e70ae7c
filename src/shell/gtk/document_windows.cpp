// The document job's windows and timers. A window is never destroyed from
// inside one of its web view's own signals: closing waits for the event loop.
#include <vector>

#include "shell/gtk/gtk_shell.hpp"

namespace depot::shell::gtk {

namespace {

using NavigationFilter = std::function<bool(std::string_view)>;

gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                          gpointer data) {
  return decide_by_address(decision, type, *static_cast<NavigationFilter*>(data));
}

GtkWidget* on_create(WebKitWebView*, WebKitNavigationAction*, gpointer) { return nullptr; }

// Answers the dialogs that belong to `window` (its print dialog) as
// cancelled: a print dialog waits in a loop of its own, which then ends.
void cancel_dialogs_of(GtkWidget* window) {
  GList* toplevels = gtk_window_list_toplevels();
  for (GList* it = toplevels; it != nullptr; it = it->next) {
    auto* candidate = static_cast<GtkWidget*>(it->data);
    if (GTK_IS_DIALOG(candidate) && gtk_window_get_transient_for(GTK_WINDOW(candidate)) == GTK_WINDOW(window))
      gtk_dialog_response(GTK_DIALOG(candidate), GTK_RESPONSE_CANCEL);
  }
  g_list_free(toplevels);
}

gboolean destroy_later(gpointer window) {
  gtk_widget_destroy(GTK_WIDGET(window));
  g_object_unref(window);
  return G_SOURCE_REMOVE;
}

WebKitSettings* document_view_settings() {
  WebKitSettings* settings = webkit_settings_new();
  // The page is printed, not run: scripts in its markup never execute (the
  // marker check is run by the job itself).
  webkit_settings_set_enable_javascript_markup(settings, FALSE);
  webkit_settings_set_enable_developer_extras(settings, FALSE);
  webkit_settings_set_javascript_can_open_windows_automatically(settings, FALSE);
  webkit_settings_set_allow_file_access_from_file_urls(settings, FALSE);
  webkit_settings_set_allow_universal_access_from_file_urls(settings, FALSE);
  webkit_settings_set_print_backgrounds(settings, TRUE);
  return settings;
}

}  // namespace

struct GtkDocumentWindows::Timer {
  GtkDocumentWindows* owner;
  TimerId id;
  std::function<void()> fire;
};

GtkDocumentWindows::~GtkDocumentWindows() {
  for (const auto& [id, source] : timers_) g_source_remove(source);
  timers_.clear();
  auto windows = std::exchange(windows_, {});
  for (const auto& [id, entry] : windows) {
    g_signal_handlers_disconnect_by_data(entry.window, this);
    gtk_widget_destroy(entry.window);
  }
  if (context_ != nullptr) g_object_unref(context_);
}

std::filesystem::path GtkDocumentWindows::temporary_folder() { return g_get_tmp_dir(); }

WebKitWebContext* GtkDocumentWindows::context() {
  // One context for every document view; it keeps nothing on disk.
  if (context_ == nullptr) context_ = webkit_web_context_new_ephemeral();
  return context_;
}

std::optional<WindowId> GtkDocumentWindows::create_window(const DocumentWindowPlan& plan) {
  WebKitUserContentManager* content_manager = webkit_user_content_manager_new();
  add_print_font(content_manager);
  WebKitSettings* settings = document_view_settings();
  GtkWidget* view = GTK_WIDGET(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context(), "user-content-manager",
                                            content_manager, "settings", settings, nullptr));
  g_object_unref(settings);
  g_object_unref(content_manager);
  if (view == nullptr) return std::nullopt;
  g_signal_connect_data(view, "decide-policy", G_CALLBACK(on_decide_policy), new NavigationFilter(plan.allow_navigation),
                        [](gpointer data, GClosure*) { delete static_cast<NavigationFilter*>(data); },
                        GConnectFlags{});
  g_signal_connect(view, "create", G_CALLBACK(on_create), nullptr);
  gtk_drag_dest_unset(view);

  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  // A group of its own, which its print dialog joins: the dialog's modal loop
  // then holds back only this window's events, and the main window's close
  // request still reaches it.
  GtkWindowGroup* group = gtk_window_group_new();
  gtk_window_group_add_window(group, GTK_WINDOW(window));
  g_object_unref(group);
  gtk_widget_set_name(window, plan.label.c_str());
  gtk_window_set_title(GTK_WINDOW(window), plan.title.c_str());
  gtk_window_set_default_size(GTK_WINDOW(window), plan.width, plan.height);
  gtk_container_add(GTK_CONTAINER(window), view);
  gtk_widget_show(view);

  const WindowId id = next_window_++;
  windows_[id] = Window{window, WEBKIT_WEB_VIEW(view)};
  g_object_set_data(G_OBJECT(window), "depotone-window-id", GUINT_TO_POINTER(id));
  g_signal_connect(window, "destroy", G_CALLBACK(forget_window), this);
  webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), plan.initial_address.c_str());
  if (plan.visible) gtk_widget_show_all(window);
  return id;
}

// A window its user closed.
void GtkDocumentWindows::forget_window(GtkWidget* window, gpointer data) {
  auto& self = *static_cast<GtkDocumentWindows*>(data);
  const WindowId id = GPOINTER_TO_UINT(g_object_get_data(G_OBJECT(window), "depotone-window-id"));
  self.windows_.erase(id);
  self.forget_print_window(id);
}

bool GtkDocumentWindows::prepare(WindowId window, std::shared_ptr<DocumentJob> job) {
  const auto it = windows_.find(window);
  if (it == windows_.end()) return false;
  prepare_document_webview(*this, GTK_WINDOW(it->second.window), it->second.view, std::move(job));
  return true;
}

void GtkDocumentWindows::close_window(WindowId window) {
  const auto it = windows_.find(window);
  if (it == windows_.end()) return;
  GtkWidget* widget = it->second.window;
  windows_.erase(it);
  forget_print_window(window);
  g_signal_handlers_disconnect_by_data(widget, this);
  cancel_dialogs_of(widget);
  gtk_widget_hide(widget);
  g_idle_add(destroy_later, g_object_ref(widget));
}

void GtkDocumentWindows::close_all() {
  std::vector<WindowId> open;
  for (const auto& [id, entry] : windows_) open.push_back(id);
  for (const WindowId id : open) close_window(id);
}

TimerId GtkDocumentWindows::start_timer(std::chrono::milliseconds delay, std::function<void()> fire) {
  const TimerId id = next_timer_++;
  auto* timer = new Timer{this, id, std::move(fire)};
  timers_[id] = g_timeout_add_full(G_PRIORITY_DEFAULT, static_cast<guint>(delay.count()), fire_timer, timer,
                                   [](gpointer data) { delete static_cast<Timer*>(data); });
  return id;
}

gboolean GtkDocumentWindows::fire_timer(gpointer data) {
  auto& timer = *static_cast<Timer*>(data);
  timer.owner->timers_.erase(timer.id);
  timer.fire();
  return G_SOURCE_REMOVE;
}

void GtkDocumentWindows::cancel_timer(TimerId timer) {
  const auto it = timers_.find(timer);
  if (it == timers_.end()) return;
  g_source_remove(it->second);
  timers_.erase(it);
}

}  // namespace depot::shell::gtk
