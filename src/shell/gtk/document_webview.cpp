// Inside a document window's web view: the page is loaded from its data
// address; after each finished load a one-line script confirms that the page
// shown is the job's own; after the first confirmation (and only that one)
// the shell's pagination script lays the page out for the job's printable
// area, then the window is shown with the system print dialog or the page is
// printed to the job's PDF file. WebKit ignores the page's own @page rule, so
// the page setup carries A4, the orientation and the page's margins.
#include <gtk/gtkunixprint.h>

#include <cstring>

#include "shell/gtk/gtk_shell.hpp"

namespace depot::shell::gtk {

namespace {

// Margins of the printable page, in millimetres.
constexpr double kTopMargin = 14, kSideMargin = 12, kBottomMargin = 16;
// GTK's printer that writes a file.
constexpr const char* kFilePrinter = "Print to File";
// How often the test tools look for a print dialog to answer.
constexpr guint kDialogPollMilliseconds = 50;

struct WebViewJob {
  GtkDocumentWindows& windows;
  GtkWindow* window;
  WebKitWebView* view;
  std::shared_ptr<DocumentJob> job;
  GtkPrintSettings* settings = nullptr;
  GtkPageSetup* page_setup = nullptr;
  bool done = false;         // the marker passed once: print or PDF has started
  bool load_failed = false;  // the current load failed

  ~WebViewJob() {
    if (settings != nullptr) g_object_unref(settings);
    if (page_setup != nullptr) g_object_unref(page_setup);
  }
};

using SharedWebViewJob = std::shared_ptr<WebViewJob>;

// A share of the job for a GLib callback's user data.
gpointer share(const SharedWebViewJob& job) { return new SharedWebViewJob(job); }
void release_share(gpointer data, GClosure* = nullptr) { delete static_cast<SharedWebViewJob*>(data); }
WebViewJob& shared_job(gpointer data) { return **static_cast<SharedWebViewJob*>(data); }

void report(const DocumentJob& job, JobOutcome outcome) { send_job_result(*job.result_slot, std::move(outcome)); }

// The sheet and its orientation: A4, and for a landscape page an A4 sheet on
// its side, in portrait. This WebKit lays a turned (landscape) page out with
// the top and bottom margins as its sides, which shrinks it, and a printer,
// handed portrait sheets, turns a landscape page itself, which this WebKit
// draws as an empty page; a sheet on its side needs no turning.
struct Sheet {
  GtkPaperSize* paper;
  GtkPageOrientation orientation;
};

Sheet job_sheet(const DocumentJob& job) {
  if (job.landscape)
    return {gtk_paper_size_new_custom("custom_a4_on_its_side", "A4", 297, 210, GTK_UNIT_MM), GTK_PAGE_ORIENTATION_PORTRAIT};
  return {gtk_paper_size_new(GTK_PAPER_NAME_A4), GTK_PAGE_ORIENTATION_PORTRAIT};
}

GtkPageSetup* page_setup(const DocumentJob& job) {
  GtkPageSetup* setup = gtk_page_setup_new();
  const Sheet sheet = job_sheet(job);
  gtk_page_setup_set_paper_size(setup, sheet.paper);
  gtk_paper_size_free(sheet.paper);
  gtk_page_setup_set_orientation(setup, sheet.orientation);
  gtk_page_setup_set_top_margin(setup, kTopMargin, GTK_UNIT_MM);
  gtk_page_setup_set_right_margin(setup, kSideMargin, GTK_UNIT_MM);
  gtk_page_setup_set_bottom_margin(setup, kBottomMargin, GTK_UNIT_MM);
  gtk_page_setup_set_left_margin(setup, kSideMargin, GTK_UNIT_MM);
  return setup;
}

// Print settings for the dialog; a PDF job also names the file printer and
// the job's PDF file. None when the file name has no file address.
GtkPrintSettings* print_settings(const DocumentJob& job) {
  GtkPrintSettings* settings = gtk_print_settings_new();
  const Sheet sheet = job_sheet(job);
  gtk_print_settings_set_paper_size(settings, sheet.paper);
  gtk_paper_size_free(sheet.paper);
  gtk_print_settings_set_orientation(settings, sheet.orientation);
  if (job.print) return settings;
  char* uri = g_filename_to_uri(job.pdf_path.c_str(), nullptr, nullptr);
  if (uri == nullptr) {
    g_object_unref(settings);
    return nullptr;
  }
  gtk_print_settings_set_printer(settings, kFilePrinter);
  gtk_print_settings_set(settings, GTK_PRINT_SETTINGS_OUTPUT_FILE_FORMAT, "pdf");
  gtk_print_settings_set(settings, GTK_PRINT_SETTINGS_OUTPUT_URI, uri);
  g_free(uri);
  return settings;
}

WebKitPrintOperation* new_print_operation(WebViewJob& state) {
  WebKitPrintOperation* operation = webkit_print_operation_new(state.view);
  webkit_print_operation_set_print_settings(operation, state.settings);
  webkit_print_operation_set_page_setup(operation, state.page_setup);
  return operation;
}

// PDF: the first of "failed" and "finished" is the result.
void on_pdf_failed(WebKitPrintOperation*, GError*, gpointer data) {
  report(*shared_job(data).job, fail("PDF_ERROR"));
}

void on_pdf_printed(WebKitPrintOperation* operation, gpointer data) {
  report(*shared_job(data).job, {});
  g_object_unref(operation);  // the reference taken when printing started
}

void print_pdf(const SharedWebViewJob& state) {
  WebKitPrintOperation* operation = new_print_operation(*state);
  g_signal_connect_data(operation, "failed", G_CALLBACK(on_pdf_failed), share(state), release_share, GConnectFlags{});
  g_signal_connect_data(operation, "finished", G_CALLBACK(on_pdf_printed), share(state), release_share,
                        GConnectFlags{});
  webkit_print_operation_print(operation);
}

// Test tools: picks the file printer with the chosen file in a shown print
// dialog; answers it once the dialog has that printer. False meanwhile.
bool print_to_file(GtkPrintUnixDialog* dialog, const std::filesystem::path& file) {
  GtkPrinter* printer = gtk_print_unix_dialog_get_selected_printer(dialog);
  if (printer != nullptr && std::strcmp(gtk_printer_get_name(printer), kFilePrinter) == 0) {
    gtk_dialog_response(GTK_DIALOG(dialog), GTK_RESPONSE_OK);
    return true;
  }
  char* uri = g_filename_to_uri(file.c_str(), nullptr, nullptr);
  GtkPrintSettings* settings = gtk_print_unix_dialog_get_settings(dialog);
  gtk_print_settings_set_printer(settings, kFilePrinter);
  gtk_print_settings_set(settings, GTK_PRINT_SETTINGS_OUTPUT_URI, uri);
  gtk_print_unix_dialog_set_settings(dialog, settings);
  g_object_unref(settings);
  g_free(uri);
  return false;
}

// Test tools: cancels (or prints from) the print dialog of this window once
// it is shown.
gboolean answer_shown_print_dialog(gpointer data) {
  WebViewJob& state = shared_job(data);
  GList* toplevels = gtk_window_list_toplevels();
  bool answered = false;
  for (GList* it = toplevels; it != nullptr && !answered; it = it->next) {
    auto* candidate = static_cast<GtkWidget*>(it->data);
    if (!GTK_IS_PRINT_UNIX_DIALOG(candidate) || gtk_window_get_transient_for(GTK_WINDOW(candidate)) != state.window ||
        !gtk_widget_get_mapped(candidate))
      continue;
    if (!state.windows.print_file.empty()) {
      answered = print_to_file(GTK_PRINT_UNIX_DIALOG(candidate), state.windows.print_file);
    } else {
      state.windows.count_cancelled_print_dialog();
      gtk_dialog_response(GTK_DIALOG(candidate), GTK_RESPONSE_CANCEL);
      answered = true;
    }
    break;
  }
  g_list_free(toplevels);
  return answered ? G_SOURCE_REMOVE : G_SOURCE_CONTINUE;
}

// Test tools: the print from the dialog has ended; the window goes now.
void on_dialog_print_finished(WebKitPrintOperation*, gpointer data) {
  WebViewJob& state = shared_job(data);
  ++state.windows.print_dialogs_printed;
  state.windows.close_window(state.job->window);
}

// Runs in its own event-loop turn, after the page has had its reply: the
// dialog waits for the user in a nested loop.
gboolean open_print_dialog(gpointer data) {
  const SharedWebViewJob state = *static_cast<SharedWebViewJob*>(data);
  release_share(data);
  // The window may have closed meanwhile, by its user or with its session.
  if (!state->job->still_wanted()) return G_SOURCE_REMOVE;
  WebKitPrintOperation* operation = new_print_operation(*state);
  guint poll = 0;
  if (state->windows.cancels_print_dialogs()) {
    poll = g_timeout_add_full(G_PRIORITY_DEFAULT, kDialogPollMilliseconds, answer_shown_print_dialog, share(state),
                              [](gpointer shared) { release_share(shared); });
    g_signal_connect_data(operation, "finished", G_CALLBACK(on_dialog_print_finished), share(state), release_share,
                          GConnectFlags{});
  }
  const bool printing = webkit_print_operation_run_dialog(operation, state->window) == WEBKIT_PRINT_OPERATION_RESPONSE_PRINT;
  g_object_unref(operation);
  if (state->windows.cancels_print_dialogs()) {
    if (GSource* source = g_main_context_find_source_by_id(nullptr, poll); source != nullptr && !g_source_is_destroyed(source))
      g_source_remove(poll);
    if (!printing) state->windows.close_window(state->job->window);
  }
  return G_SOURCE_REMOVE;
}

// The page is laid out page by page: the PDF, or the window with its dialog.
void on_pages_laid_out(GObject* source, GAsyncResult* result, gpointer data) {
  const SharedWebViewJob state = *static_cast<SharedWebViewJob*>(data);
  release_share(data);
  JSCValue* value = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(source), result, nullptr);
  if (value == nullptr) return report(*state->job, fail("PRINT_UNAVAILABLE"));
  g_object_unref(value);
  if (!state->job->print) return print_pdf(state);
  // A window whose job has ended, or whose user's session has, never shows.
  if (!state->job->still_wanted()) return;
  gtk_widget_show_all(GTK_WIDGET(state->window));
  report(*state->job, {});
  g_idle_add(open_print_dialog, share(state));
}

// Pages as printed: the printable area of the page setup, in its orientation.
double printable_width(const WebViewJob& state) {
  return gtk_page_setup_get_page_width(state.page_setup, GTK_UNIT_MM);
}
double printable_height(const WebViewJob& state) {
  return gtk_page_setup_get_page_height(state.page_setup, GTK_UNIT_MM);
}

void lay_out_pages(const SharedWebViewJob& state) {
  const std::string script = pagination_script(printable_width(*state), printable_height(*state));
  webkit_web_view_evaluate_javascript(state->view, script.c_str(), -1, nullptr, nullptr, nullptr, on_pages_laid_out,
                                      share(state));
}

// The page is styled and laid out as printed from the start (at the end of
// its parsing, before its first layout).
void print_from_the_first_layout(const WebViewJob& state) {
  const std::string script = printed_width_script(printable_width(state));
  WebKitUserScript* user_script =
      webkit_user_script_new(script.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                             WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_END, nullptr, nullptr);
  webkit_user_content_manager_add_script(webkit_web_view_get_user_content_manager(state.view), user_script);
  webkit_user_script_unref(user_script);
}

void on_marker_checked(GObject* source, GAsyncResult* result, gpointer data) {
  const SharedWebViewJob state = *static_cast<SharedWebViewJob*>(data);
  release_share(data);
  JSCValue* value = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(source), result, nullptr);
  if (value == nullptr) return;
  char* text = jsc_value_to_json(value, 0);
  const bool confirmed = text != nullptr && std::strcmp(text, "true") == 0;
  g_free(text);
  g_object_unref(value);
  if (!confirmed || state->done) return;
  state->done = true;
  lay_out_pages(state);
}

void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer data) {
  WebViewJob& state = shared_job(data);
  if (event == WEBKIT_LOAD_STARTED) state.load_failed = false;
  if (event != WEBKIT_LOAD_FINISHED || state.done || state.load_failed) return;
  const std::string script = marker_script(state.job->label);
  webkit_web_view_evaluate_javascript(view, script.c_str(), -1, nullptr, nullptr, nullptr, on_marker_checked,
                                      share(*static_cast<SharedWebViewJob*>(data)));
}

gboolean on_load_failed(WebKitWebView*, WebKitLoadEvent, char*, GError*, gpointer data) {
  shared_job(data).load_failed = true;
  return FALSE;
}

}  // namespace

void prepare_document_webview(GtkDocumentWindows& windows, GtkWindow* window, WebKitWebView* view,
                              std::shared_ptr<DocumentJob> job) {
  if (view == nullptr) return report(*job, fail("PRINT_UNAVAILABLE"));
  auto state = std::make_shared<WebViewJob>(WebViewJob{.windows = windows, .window = window, .view = view, .job = job});
  state->page_setup = page_setup(*job);
  state->settings = print_settings(*job);
  if (state->settings == nullptr) return report(*job, fail("PRINT_UNAVAILABLE"));
  // The handlers hold the job for as long as the web view lives.
  g_signal_connect_data(view, "load-changed", G_CALLBACK(on_load_changed), share(state), release_share,
                        GConnectFlags{});
  g_signal_connect_data(view, "load-failed", G_CALLBACK(on_load_failed), share(state), release_share,
                        GConnectFlags{});
  print_from_the_first_layout(*state);
  webkit_web_view_load_uri(view, job->data_address->c_str());
}

}  // namespace depot::shell::gtk
