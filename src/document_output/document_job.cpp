/*
 * Runs one print or PDF job for a document page. output_document checks the request and builds the
 * page under the shared state lock, makes a private folder named by a fresh label, and gives the
 * hidden window a DocumentJob whose marked data: address is the only page it may load. A
 * RunningJob holds the window, the timer and the caller's callback. The result slot, the time
 * limit and, for print jobs, the session watch each report to one JobWait, and its first outcome
 * calls RunningJob::finish. finish closes or hands over the window, reads and removes the PDF, and
 * saves it under the lock.
 */
#include "document_output/document_job.hpp"

#include <sys/stat.h>

#include <fstream>
#include <iterator>
#include <system_error>

#include "database/leftovers.hpp"
#include "document_output/base64_encode.hpp"
#include "document_output/pdf_export.hpp"
#include "document_output/print_sessions.hpp"
#include "engine/dispatcher.hpp"
#include "engine/helpers.hpp"

namespace depot {

namespace fs = std::filesystem;

std::string mark_page(std::string_view page, std::string_view label) {
  static constexpr std::string_view kHeadEnd = "</head>";
  const std::string marker = "<meta name=\"korvel-document\" content=\"" + std::string(label) + "\">";
  std::string marked;
  marked.reserve(page.size() + marker.size());
  std::size_t from = 0;
  // Each search starts just past the last match. For example, "<head></head>x" becomes "<head>",
  // the marker, "</head>", "x"; a page with no "</head>" is copied unchanged.
  for (std::size_t at = page.find(kHeadEnd); at != std::string_view::npos; at = page.find(kHeadEnd, from)) {
    marked.append(page.substr(from, at - from)).append(marker).append(kHeadEnd);
    from = at + kHeadEnd.size();
  }
  marked.append(page.substr(from));
  return marked;
}

std::string page_data_address(std::string_view page) {
  // Base64 makes the address about four thirds of the page's size; checked_page has already capped
  // the page at kMaxDocumentPageBytes.
  return "data:text/html;charset=utf-8;base64," + encode_base64(page);
}

std::string marker_script(std::string_view label) {
  // The optional chaining makes the script yield false, not throw, on a page without the marker
  // element.
  return "document.querySelector('meta[name=korvel-document]')?.content === '" + std::string(label) + "'";
}

namespace {

// The page of the request, checked as the command needs it: the caller's
// session and permission through commercial.print (never with `path`, so no
// HTML file is written), the PDF target, and the page's size.
Result<std::string> checked_page(AppState& state, const DocumentRequest& request) {
  // `path` is dropped only from this copy; the original args keep it for the PDF path check and
  // the final save.
  Json page_args = request.args;
  if (page_args.is_object()) page_args.erase("path");
  const Json reply = DEPOT_TRY(dispatch_operation(state, request.token, "commercial.print", std::move(page_args)));
  // Only a PDF job checks its target, and only after commercial.print has accepted the token and
  // permission.
  if (request.action == "pdf") DEPOT_TRY_VOID(check_document_pdf_path(state, request.token, request.args));
  const auto html = reply.is_object() ? reply.find("html") : reply.end();
  if (html == reply.end() || !html->is_string()) return fail("PDF_ERROR");
  if (html->get_ref<const std::string&>().size() > kMaxDocumentPageBytes) return fail("PRINT_LIMIT");
  return html->get<std::string>();
}

Result<std::string> read_pdf(const fs::path& path) {
  std::error_code error;
  // The size is checked before reading, so a missing or oversized file is refused without being
  // loaded.
  const auto size = fs::file_size(path, error);
  if (error || size > kMaxPdfBytes) return fail("PDF_ERROR");
  std::ifstream in(path, std::ios::binary);
  std::string bytes(std::istreambuf_iterator<char>(in), {});
  // A stream that failed without reaching its end, such as a file that could not be opened, gives
  // PDF_ERROR.
  if (!in && !in.eof()) return fail("PDF_ERROR");
  return bytes;
}

// A job from its window onwards: ends it whatever the outcome.
struct RunningJob {
  SharedAppState& shared;
  DocumentWindows& windows;
  DocumentRequest request;
  fs::path folder;
  fs::path pdf_path;
  // Empty until create_window succeeds, so finish after a failed creation closes nothing.
  std::optional<WindowId> window;
  std::optional<TimerId> timer;
  std::function<void(Result<void>)> done;

  void finish(JobOutcome outcome);
};

// Reached through the JobWait, which lets only its first outcome through, or directly when the
// window cannot be made.
void RunningJob::finish(JobOutcome outcome) {
  if (timer) windows.cancel_timer(*timer);
  const bool print = request.action == "print";
  // Only a successful print job keeps its window. Every failure, and every PDF job, closes the
  // window and stops watching it.
  if (window && outcome && print) {
    // The window shows its print dialog: it is the user's now, for as long
    // as the user's session lasts.
    if (const auto watched = windows.print_windows.find(*window); watched != windows.print_windows.end())
      watched->second.end_job = nullptr;
  } else if (window) {
    // The window is forgotten before it closes, so the session watch stops tracking it.
    windows.forget_print_window(*window);
    windows.close_window(*window);
  }
  // Stays PDF_ERROR unless a successful PDF job reads its file.
  Result<std::string> pdf = fail("PDF_ERROR");
  if (outcome && !print) pdf = read_pdf(pdf_path);
  std::error_code ignored;
  // The PDF goes first, because removing a directory fails while it still has entries; errors are
  // ignored.
  fs::remove(pdf_path, ignored);
  fs::remove(folder, ignored);
  // Failures, and every print outcome, pass to done unchanged; nothing is saved.
  if (!outcome || print) return done(outcome);
  if (!pdf) return done(fail(pdf.error()));
  // The save takes the lock again; `saved` is replaced by whatever save_pdf_export returns.
  Result<void> saved = fail("STORAGE_ERROR");
  shared.with_lock([&](AppState& state) { saved = save_pdf_export(state, request.token, request.args, *pdf); });
  done(saved);
}

// The label and its folder, made for this job alone (mode 0700).
Result<std::pair<std::string, fs::path>> make_job_folder(DocumentWindows& windows) {
  const auto id = new_id();
  if (!id) return fail("PDF_ERROR");
  std::string label = std::string(database::kDocumentFolderPrefix) + *id;
  fs::path folder = windows.temporary_folder() / label;
  // mkdir fails on an existing name, so a folder already there is never reused; mode 0700 limits
  // it to the user.
  if (::mkdir(folder.c_str(), 0700) != 0) return fail("PDF_ERROR");
  return std::pair{std::move(label), std::move(folder)};
}

DocumentWindowPlan window_plan(const std::string& label, std::shared_ptr<const std::string> data_address) {
  return DocumentWindowPlan{
      .label = label,
      .initial_address = "about:blank",
      .title = std::string(kDocumentWindowTitle),
      .visible = false,
      .width = kDocumentWindowWidth,
      .height = kDocumentWindowHeight,
      .allow_navigation = [data_address](std::string_view address) {
        // The address must match the job's data: address in full, so any other page or link is
        // refused.
        return address == "about:blank" || address == *data_address;
      }};
}

}  // namespace

void output_document(SharedAppState& shared, DocumentWindows* windows, DocumentRequest request,
                     std::function<void(Result<void>)> done) {
  // These refusals call done at once, before any state or window is touched.
  if (request.window_label != "main" || (request.action != "print" && request.action != "pdf"))
    return done(fail("FORBIDDEN"));

  Result<std::string> page = fail("STORAGE_ERROR");
  shared.with_lock([&](AppState& state) { page = checked_page(state, request); });
  if (!page) return done(fail(page.error()));
  // The page is checked before the shell is looked for, so a host without windows still reports
  // session, permission and size refusals first.
  if (windows == nullptr) return done(fail("PRINT_UNAVAILABLE"));

  auto made = make_job_folder(*windows);
  if (!made) return done(fail(made.error()));
  auto& [label, folder] = *made;

  auto job = std::make_shared<DocumentJob>();
  job->label = label;
  job->data_address = std::make_shared<const std::string>(page_data_address(mark_page(*page, label)));
  // Once the page is encoded into the address, the plain copy is freed, so it is not held through
  // the job's long wait.
  page->clear();
  page->shrink_to_fit();
  job->pdf_path = folder / database::kDocumentFileName;
  const auto orientation = request.args.is_object() ? request.args.find("orientation") : request.args.end();
  // A missing orientation, or any value other than exactly "landscape", leaves landscape false.
  job->landscape = orientation != request.args.end() && *orientation == "landscape";
  job->print = request.action == "print";
  job->result_slot = std::make_shared<ResultSlot>();

  auto running = std::make_shared<RunningJob>(RunningJob{.shared = shared,
                                                         .windows = *windows,
                                                         .request = std::move(request),
                                                         .folder = folder,
                                                         .pdf_path = job->pdf_path,
                                                         .window = std::nullopt,
                                                         .timer = std::nullopt,
                                                         .done = std::move(done)});
  running->window = windows->create_window(window_plan(label, job->data_address));
  // Without a window, finish only removes the folder and calls done.
  if (!running->window) return running->finish(fail("PRINT_UNAVAILABLE"));
  job->window = *running->window;

  // The JobWait keeps the RunningJob alive. The timer and the session watch hold the wait only
  // weakly, so once it and its sender are gone, a late firing finds nothing to decide.
  auto wait = std::make_shared<JobWait>([running](JobOutcome outcome) { running->finish(std::move(outcome)); });
  job->result_slot->sender.emplace(wait);
  if (job->print) {
    // The dispatcher has just found the session live.
    watch_print_window(shared, *windows, job->window, *running->request.token,
                       [weak = std::weak_ptr(wait)] {
                         if (auto waiting = weak.lock()) waiting->decide(fail("UNAUTHORIZED"));
                       });
    // Asked anew each time it is called, so a session that ends while the window prepares is seen
    // before the dialog opens.
    job->still_wanted = [&shared, windows, window = job->window] {
      return print_window_wanted(shared, *windows, window);
    };
  }
  // After kDocumentTimeLimit the job ends as PDF_ERROR, unless another report came first.
  running->timer = windows->start_timer(kDocumentTimeLimit, [weak = std::weak_ptr(wait)] {
    if (auto waiting = weak.lock()) waiting->decide(fail("PDF_ERROR"));
  });
  const auto slot = job->result_slot;
  const WindowId window = job->window;
  // The slot and the window id are copied before job is moved. A refusal from prepare goes through
  // the slot, so finish still runs as for any other outcome.
  if (!windows->prepare(window, std::move(job))) send_job_result(*slot, fail("PRINT_UNAVAILABLE"));
}

}  // namespace depot
