#pragma once
// The body of the `stock_document` command: the printable page is obtained
// and checked under the state lock, loaded into a hidden document window of
// the window shell, and either shown with the system print dialog or printed
// to a PDF file in a private temporary folder, which is then saved at the
// chosen path. The lock is never held while the web view works, so other
// requests go on meanwhile.
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "document_output/document_windows.hpp"
#include "document_output/job_result.hpp"
#include "lib/result.hpp"
#include "lib/shared_state.hpp"

namespace depot {

inline constexpr std::size_t kMaxDocumentPageBytes = 1'900'000;
inline constexpr std::chrono::seconds kDocumentTimeLimit{90};
inline constexpr std::string_view kDocumentWindowTitle = "Korvel Depot One \u2014 Document";
inline constexpr int kDocumentWindowWidth = 1000;
inline constexpr int kDocumentWindowHeight = 800;

// What the web view callbacks get of a job.
struct DocumentJob {
  WindowId window = 0;
  // "document-" + a new UUID: the temporary folder's name and the marker.
  std::string label;
  // The marked page as a data: address; the window's only allowed page.
  std::shared_ptr<const std::string> data_address;
  std::filesystem::path pdf_path;
  bool landscape = false;
  bool print = false;
  std::shared_ptr<ResultSlot> result_slot;
  // Print jobs: asked right before the window is shown and before its dialog
  // opens; false once the window has closed or its user's session has ended
  // (the window is then closed, and a job still waiting answers UNAUTHORIZED).
  std::function<bool()> still_wanted;
};

struct DocumentRequest {
  std::string window_label;  // the window the command came from
  std::optional<std::string> token;
  Json args;  // the print arguments, with `path` and `replace_existing` for a PDF
  std::string action;  // "print" or "pdf"
};

// Runs one job. `done` is called exactly once: at once for a refusal, later
// from the event loop once the job has ended. Without `windows` (a host with
// no window shell) every job that passes the checks is PRINT_UNAVAILABLE.
void output_document(SharedAppState& shared, DocumentWindows* windows, DocumentRequest request,
                     std::function<void(Result<void>)> done);

// The page with the job's marker before every "</head>".
std::string mark_page(std::string_view page, std::string_view label);

// "data:text/html;charset=utf-8;base64," + the page in Base64.
std::string page_data_address(std::string_view page);

// The script whose result is true only while the job's own page is shown.
std::string marker_script(std::string_view label);

}  // namespace depot
