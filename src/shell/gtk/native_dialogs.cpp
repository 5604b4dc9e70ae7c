// The page's open, save and message dialogs, shown with GTK's native file
// chooser and message dialog. Both answer asynchronously from their
// "response" signal, so the event loop keeps running while they are open.
#include <memory>
#include <vector>

#include "lib/dialog_requests.hpp"
#include "shell/gtk/gtk_shell.hpp"

namespace depot::shell::gtk {

namespace {

using DialogDone = std::function<void(Result<Json>)>;

// "*.csv" matching any letter case: GTK's patterns are case-sensitive.
std::string case_blind_pattern(const std::string& extension) {
  // Builds the pattern letter by letter: a character whose lower and upper forms differ becomes a
  // bracket pair, others stay as they are, so "csv" gives "*.[cC][sS][vV]" and "7z" gives
  // "*.7[zZ]".
  std::string pattern = "*.";
  for (char c : extension) {
    const char lower = g_ascii_tolower(c);
    const char upper = g_ascii_toupper(c);
    if (lower == upper) {
      pattern += c;
    } else {
      pattern += std::string("[") + lower + upper + "]";
    }
  }
  return pattern;
}

// What one open file dialog needs until it answers: allocated in open_file_dialog, passed to the
// "response" signal as its data and deleted in on_file_response, so it lives as long as the
// chooser is open.
struct FileDialog {
  FileDialogRequest request;
  DialogDone done;
  GtkFileChooserNative* chooser = nullptr;
  std::vector<GtkFileFilter*> gtk_filters;  // same order as request.filters
};

// Copies a GLib-allocated string and frees it; a null pointer becomes the empty string.
std::string take_string(char* text) {
  std::string out = text != nullptr ? text : "";
  g_free(text);
  return out;
}

// With multiple selection the answer is an array of paths; otherwise one path, or null when none
// is chosen. When saving, the path goes through with_filter_extension with the request's filter
// matching the chooser's current one, or with none when no filter matches.
Json chosen_files(FileDialog& dialog) {
  GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog.chooser);
  if (dialog.request.multiple) {
    Json paths = Json::array();
    GSList* files = gtk_file_chooser_get_filenames(chooser);
    for (GSList* it = files; it != nullptr; it = it->next) paths.push_back(static_cast<char*>(it->data));
    g_slist_free_full(files, g_free);
    return paths;
  }
  std::string path = take_string(gtk_file_chooser_get_filename(chooser));
  if (path.empty()) return nullptr;
  if (dialog.request.save) {
    const FileFilter* chosen = nullptr;
    GtkFileFilter* current = gtk_file_chooser_get_filter(chooser);
    for (std::size_t i = 0; i < dialog.gtk_filters.size(); ++i) {
      if (dialog.gtk_filters[i] == current) chosen = &dialog.request.filters[i];
    }
    path = with_filter_extension(path, chosen, dialog.request.filters);
  }
  return path;
}

// Takes back ownership of the FileDialog, so it is deleted on return. Cancel and an empty
// selection both reach the page as null; the chooser is destroyed and released before done runs.
void on_file_response(GtkNativeDialog*, gint response, gpointer data) {
  std::unique_ptr<FileDialog> dialog(static_cast<FileDialog*>(data));
  Json value = response == GTK_RESPONSE_ACCEPT ? chosen_files(*dialog) : Json(nullptr);
  if (value.is_array() && value.empty()) value = nullptr;
  gtk_native_dialog_destroy(GTK_NATIVE_DIALOG(dialog->chooser));
  g_object_unref(dialog->chooser);
  dialog->done(std::move(value));
}

// A default path without "/" is only a file name, used when saving; an existing folder becomes the
// current folder; anything else is split, so "/tmp/a.csv" opens "/tmp" and either suggests "a.csv"
// as the save name or preselects that file.
void apply_default_path(GtkFileChooser* chooser, const FileDialogRequest& request) {
  const std::string& path = request.default_path;
  if (path.empty()) return;
  if (path.find('/') == std::string::npos) {
    if (request.save) gtk_file_chooser_set_current_name(chooser, path.c_str());
    return;
  }
  if (g_file_test(path.c_str(), G_FILE_TEST_IS_DIR)) {
    gtk_file_chooser_set_current_folder(chooser, path.c_str());
    return;
  }
  std::string folder = take_string(g_path_get_dirname(path.c_str()));
  std::string name = take_string(g_path_get_basename(path.c_str()));
  gtk_file_chooser_set_current_folder(chooser, folder.c_str());
  if (request.save) {
    gtk_file_chooser_set_current_name(chooser, name.c_str());
  } else {
    gtk_file_chooser_set_filename(chooser, path.c_str());
  }
}

void open_file_dialog(GtkShell& shell, FileDialogRequest request, DialogDone done) {
  // Saving takes precedence over choosing a folder.
  GtkFileChooserAction action = request.save        ? GTK_FILE_CHOOSER_ACTION_SAVE
                                : request.directory ? GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER
                                                    : GTK_FILE_CHOOSER_ACTION_OPEN;
  auto dialog = std::make_unique<FileDialog>();
  dialog->request = std::move(request);
  dialog->done = std::move(done);
  // r refers into the heap FileDialog, which stays where it is after the release below.
  const FileDialogRequest& r = dialog->request;
  dialog->chooser =
      gtk_file_chooser_native_new(r.title.empty() ? nullptr : r.title.c_str(), shell.main_window, action, nullptr, nullptr);
  GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog->chooser);
  // The page asks its own question before replacing a file.
  gtk_file_chooser_set_do_overwrite_confirmation(chooser, FALSE);
  // Multiple selection is off when saving.
  gtk_file_chooser_set_select_multiple(chooser, r.multiple && !r.save);
  gtk_file_chooser_set_local_only(chooser, TRUE);
  for (const FileFilter& filter : r.filters) {
    GtkFileFilter* gtk_filter = gtk_file_filter_new();
    gtk_file_filter_set_name(gtk_filter, filter.name.c_str());
    for (const std::string& extension : filter.extensions) {
      // A lone "*" matches every file; other extensions get a case-blind pattern.
      gtk_file_filter_add_pattern(gtk_filter, extension == "*" ? "*" : case_blind_pattern(extension).c_str());
    }
    gtk_file_chooser_add_filter(chooser, gtk_filter);  // the chooser takes the floating reference
    dialog->gtk_filters.push_back(gtk_filter);
  }
  apply_default_path(chooser, r);
  GtkNativeDialog* native = GTK_NATIVE_DIALOG(dialog->chooser);
  gtk_native_dialog_set_modal(native, TRUE);
  // From here on the FileDialog belongs to on_file_response.
  g_signal_connect(native, "response", G_CALLBACK(on_file_response), dialog.release());
  gtk_native_dialog_show(native);
}

// The page gets true only for the OK button; Cancel, closing the window or any other response give
// false. The heap callback is freed on return.
void on_message_response(GtkDialog* widget, gint response, gpointer data) {
  std::unique_ptr<DialogDone> done(static_cast<DialogDone*>(data));
  gtk_widget_destroy(GTK_WIDGET(widget));
  (*done)(Json(response == GTK_RESPONSE_OK));
}

// GTK_BUTTONS_NONE leaves only the buttons the request names: an optional cancel and the OK
// button, which is also the default response.
void open_message_dialog(GtkShell& shell, const MessageDialogRequest& request, DialogDone done) {
  GtkMessageType type = request.kind == MessageKind::warning ? GTK_MESSAGE_WARNING
                        : request.kind == MessageKind::error ? GTK_MESSAGE_ERROR
                                                             : GTK_MESSAGE_INFO;
  GtkWidget* widget = gtk_message_dialog_new(shell.main_window,
                                             static_cast<GtkDialogFlags>(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT),
                                             type, GTK_BUTTONS_NONE, "%s", request.message.c_str());
  if (!request.title.empty()) gtk_window_set_title(GTK_WINDOW(widget), request.title.c_str());
  GtkDialog* dialog = GTK_DIALOG(widget);
  if (request.cancel_label) gtk_dialog_add_button(dialog, request.cancel_label->c_str(), GTK_RESPONSE_CANCEL);
  gtk_dialog_add_button(dialog, request.ok_label.c_str(), GTK_RESPONSE_OK);
  gtk_dialog_set_default_response(dialog, GTK_RESPONSE_OK);
  g_signal_connect(dialog, "response", G_CALLBACK(on_message_response), new DialogDone(std::move(done)));
  gtk_widget_show(widget);
}

}  // namespace

// Message requests are told apart by command name; every other command is parsed as a file dialog.
// A request that fails to parse is answered at once through done with the error, and no dialog
// opens.
void run_dialog_command(GtkShell& shell, std::string_view command, const Json& arguments, DialogDone done) {
  if (command == kDialogMessage) {
    auto request = parse_message_dialog(arguments);
    if (!request) return done(fail(request.error()));
    return open_message_dialog(shell, *request, std::move(done));
  }
  auto request = parse_file_dialog(command, arguments);
  if (!request) return done(fail(request.error()));
  open_file_dialog(shell, std::move(*request), std::move(done));
}

}  // namespace depot::shell::gtk
