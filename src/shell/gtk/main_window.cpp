// The main window and its web view, locked down: the page may navigate only
// within the app origin (and show its own text in an inline frame), open no
// window and accept no dropped files.
#include <cstdlib>
#include <cstring>

#include "shell/gtk/gtk_shell.hpp"

namespace depot::shell::gtk {

namespace {

bool within_app_origin(std::string_view uri) { return uri.starts_with(std::string(kOrigin) + "/"); }

// An inline frame showing text the page gave it (the print preview's page):
// it loads nothing from anywhere.
bool is_srcdoc_frame(std::string_view uri) { return uri == "about:srcdoc"; }

gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type, gpointer) {
  return decide_by_address(decision, type,
                           [](std::string_view uri) { return within_app_origin(uri) || is_srcdoc_frame(uri); });
}

// The program ends with its main window: the document windows go too, and
// with them any print dialog, which would otherwise keep the program running.
void on_main_window_destroyed(GtkWidget*, gpointer data) { static_cast<GtkShell*>(data)->documents->close_all(); }

// No window is ever created for the page.
GtkWidget* on_create(WebKitWebView*, WebKitNavigationAction*, gpointer) { return nullptr; }

// The web inspector, for developers: only builds made with the tests honour
// DEPOTONE_DEVTOOLS=1; a release build reads no variable of its own.
bool developer_extras_requested() {
#ifdef DEPOTONE_TEST_HOOKS
  const char* flag = std::getenv("DEPOTONE_DEVTOOLS");
  return flag != nullptr && std::strcmp(flag, "1") == 0;
#else
  return false;
#endif
}

WebKitWebContext* new_web_context(GtkShell& shell, const std::filesystem::path& data_dir) {
  // Local storage and the rest of the web view's data persist in the data
  // folder; its cache goes to the user's cache folder.
  const std::string website_data = (data_dir / "webview").string();
  const std::string cache = (std::filesystem::path(g_get_user_cache_dir()) / shell.app.application_id).string();
  WebKitWebsiteDataManager* manager = webkit_website_data_manager_new(
      "base-data-directory", website_data.c_str(), "base-cache-directory", cache.c_str(), nullptr);
  WebKitWebContext* context = webkit_web_context_new_with_website_data_manager(manager);
  g_object_unref(manager);
  webkit_web_context_set_cache_model(context, WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
  register_app_scheme(shell, context);
  return context;
}

}  // namespace

Result<void> open_main_window(GtkShell& shell, const std::filesystem::path& data_dir) {
  const WindowSettings& settings = shell.app.main_window;

  WebKitWebContext* context = new_web_context(shell, data_dir);
  WebKitUserContentManager* content_manager = webkit_user_content_manager_new();
  register_command_bridge(shell, content_manager);
  WebKitSettings* web_settings = webkit_settings_new();
  webkit_settings_set_enable_developer_extras(web_settings, developer_extras_requested());
  webkit_settings_set_javascript_can_open_windows_automatically(web_settings, FALSE);
  webkit_settings_set_allow_file_access_from_file_urls(web_settings, FALSE);
  webkit_settings_set_allow_universal_access_from_file_urls(web_settings, FALSE);

  GtkWidget* view = GTK_WIDGET(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "user-content-manager",
                                            content_manager, "settings", web_settings, nullptr));
  g_object_unref(web_settings);
  g_object_unref(content_manager);
  g_object_unref(context);
  if (view == nullptr) return fail("the web view cannot be created");
  shell.web_view = WEBKIT_WEB_VIEW(view);
  g_signal_connect(view, "decide-policy", G_CALLBACK(on_decide_policy), &shell);
  g_signal_connect(view, "create", G_CALLBACK(on_create), &shell);
  gtk_drag_dest_unset(view);  // dropped files neither open nor reach the page

  GtkWidget* window = gtk_application_window_new(shell.application);
  shell.main_window = GTK_WINDOW(window);
  gtk_widget_set_name(window, settings.label.c_str());
  gtk_window_set_role(shell.main_window, settings.label.c_str());
  gtk_window_set_title(shell.main_window, settings.title.c_str());
  gtk_window_set_default_size(shell.main_window, settings.width, settings.height);
  GdkGeometry limits{};
  limits.min_width = settings.min_width;
  limits.min_height = settings.min_height;
  gtk_window_set_geometry_hints(shell.main_window, nullptr, &limits, GDK_HINT_MIN_SIZE);
  gtk_container_add(GTK_CONTAINER(window), view);
  g_signal_connect(window, "destroy", G_CALLBACK(on_main_window_destroyed), &shell);
  guard_main_window_close(shell);

  attach_test_hooks(shell);
  const std::string start = std::string(kOrigin) + std::string(kStartPage);
  webkit_web_view_load_uri(shell.web_view, start.c_str());
  gtk_widget_show_all(window);
  return {};
}

}  // namespace depot::shell::gtk
