#pragma once
// What the document job asks of the window shell, without any toolkit type:
// hidden windows with a web view of their own, a run of the web view work on
// the event-loop thread, and timers. Every member is called on the event-loop
// thread.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace depot {

struct DocumentJob;

using WindowId = std::uint64_t;
using TimerId = std::uint64_t;

struct DocumentWindowPlan {
  std::string label;
  std::string initial_address;
  std::string title;
  bool visible = false;
  int width = 0;  // inner size, logical pixels
  int height = 0;
  // Decides every navigation of the window's web view by its address.
  std::function<bool(std::string_view address)> allow_navigation;
};

class DocumentWindows {
 public:
  virtual ~DocumentWindows() = default;

  // The user's temporary folder.
  virtual std::filesystem::path temporary_folder() = 0;

  // A new window with its own web view (no command bridge, no page script,
  // no new windows); none when it cannot be made.
  virtual std::optional<WindowId> create_window(const DocumentWindowPlan& plan) = 0;

  // Hands the job to the window's web view (print settings, page load, the
  // print dialog or the PDF); the job's result slot receives the outcome.
  // False when the window or its web view cannot be reached.
  virtual bool prepare(WindowId window, std::shared_ptr<DocumentJob> job) = 0;

  // Closes the window (later, from the event loop); unknown ids are ignored.
  virtual void close_window(WindowId window) = 0;

  // Calls `fire` once after `delay`, unless cancelled first.
  virtual TimerId start_timer(std::chrono::milliseconds delay, std::function<void()> fire) = 0;
  virtual void cancel_timer(TimerId timer) = 0;

  // The windows of print jobs, from the job's start until the window closes,
  // each with the session token of the user who printed: they close when
  // that session ends (print_sessions.hpp).
  struct PrintWindow {
    std::string token;
    // Ends the job while it still prepares the window; empty once shown.
    std::function<void()> end_job;
  };
  std::unordered_map<WindowId, PrintWindow> print_windows;
  // Looks for lapsed sessions while there are print windows.
  std::optional<TimerId> session_watch;

  // The window has closed: it is no longer watched, and the watch stops
  // with the last one.
  void forget_print_window(WindowId window);
};

}  // namespace depot
