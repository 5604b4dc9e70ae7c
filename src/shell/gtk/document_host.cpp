// The document windows on their own, for the test tools and benchmarks.
#include "shell/gtk/gtk_shell.hpp"

namespace depot::shell {

namespace {

class GtkDocumentHost final : public DocumentHost {
 public:
  explicit GtkDocumentHost(bool cancel_print_dialogs) : windows_(cancel_print_dialogs) {}

  DocumentWindows& windows() override { return windows_; }

  // Blocks, dispatching one event of the default GLib main context at a time until done() holds;
  // done() is checked first, so a condition already true returns at once.
  void run_until(const std::function<bool()>& done) override {
    while (!done()) g_main_context_iteration(nullptr, TRUE);
  }

  int print_dialogs_cancelled() const override { return windows_.print_dialogs_cancelled(); }
  // A non-empty file makes each shown print dialog print to it through the file printer instead of
  // being cancelled; dialogs are only answered when cancel_print_dialogs was set.
  void print_dialogs_to_file(std::filesystem::path file) override { windows_.print_file = std::move(file); }
  int print_dialogs_printed() const override { return windows_.print_dialogs_printed; }

 private:
  gtk::GtkDocumentWindows windows_;
};

}  // namespace

std::expected<std::unique_ptr<DocumentHost>, ShellFailure> open_document_host(const DocumentHostOptions& options) {
  // GTK must be running before any document window exists, so a failure such as no display means
  // no host is built.
  if (auto failure = gtk::start_toolkit(options.application_id)) return std::unexpected(*failure);
  return std::make_unique<GtkDocumentHost>(options.cancel_print_dialogs);
}

}  // namespace depot::shell
