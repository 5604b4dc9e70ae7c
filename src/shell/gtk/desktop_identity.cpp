// The application's icon, carried inside the program as a resource laid out
// like the hicolor theme, so every window shows it whether or not the
// program is installed.
#include "shell/gtk/gtk_shell.hpp"

extern "C" void depotone_icons_register_resource(void);

namespace depot::shell::gtk {

void apply_desktop_identity(const std::string& application_id) {
  static const bool registered = [] {
    depotone_icons_register_resource();
    return true;
  }();
  (void)registered;
  gtk_icon_theme_add_resource_path(gtk_icon_theme_get_default(), "/org/korvel/depotone/icons");
  gtk_window_set_default_icon_name(application_id.c_str());
  // Opened, saved and printed paths would otherwise land in GTK's
  // recent-files list.
  g_object_set(gtk_settings_get_default(), "gtk-recent-files-enabled", FALSE, nullptr);
}

}  // namespace depot::shell::gtk
