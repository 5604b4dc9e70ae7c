#include "shell/gtk/gtk_shell.hpp"

namespace depot::shell::gtk {

void apply_desktop_identity(const std::string&) {
  // Opened, saved and printed paths would otherwise land in GTK's
  // recent-files list.
  g_object_set(gtk_settings_get_default(), "gtk-recent-files-enabled", FALSE, nullptr);
}

}  // namespace depot::shell::gtk
