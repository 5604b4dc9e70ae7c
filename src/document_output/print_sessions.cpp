/*
 * Ties each print window to the live session it was opened under. watch_print_window records the
 * window with its session token and an optional job-ending callback, then starts a one-shot timer
 * that keeps re-arming itself while any print window is recorded. Each tick, and each call to
 * print_window_wanted, sweeps out the entries whose session is no longer live. Forgetting the last
 * window cancels the pending timer.
 */
#include "document_output/print_sessions.hpp"

#include <utility>
#include <vector>

#include "engine/sessions.hpp"

namespace depot {

namespace {

void start_session_watch(SharedAppState& shared, DocumentWindows& windows) {
  if (windows.session_watch || windows.print_windows.empty()) return;
  windows.session_watch = windows.start_timer(kPrintSessionWatchPeriod, [&shared, &windows] {
    // The slot is cleared before the sweep, so a forget_print_window during the sweep cannot
    // cancel this running timer, and the next line can arm a new one.
    windows.session_watch.reset();
    close_print_windows_of_ended_sessions(shared, windows);
    start_session_watch(shared, windows);
  });
}

}  // namespace

void DocumentWindows::forget_print_window(WindowId window) {
  print_windows.erase(window);
  if (print_windows.empty() && session_watch) cancel_timer(*std::exchange(session_watch, std::nullopt));
}

void watch_print_window(SharedAppState& shared, DocumentWindows& windows, WindowId window, std::string token,
                        std::function<void()> end_job) {
  windows.print_windows[window] = {std::move(token), std::move(end_job)};
  start_session_watch(shared, windows);
}

void close_print_windows_of_ended_sessions(SharedAppState& shared, DocumentWindows& windows) {
  if (windows.print_windows.empty()) return;
  std::vector<WindowId> ended;
  // Ended windows are only collected under the lock; closing them and running job callbacks happen
  // after it is released.
  shared.with_lock([&](AppState& state) {
    for (const auto& [window, print] : windows.print_windows)
      if (!session_is_live(state, print.token)) ended.push_back(window);
  });
  for (const WindowId window : ended) {
    const auto found = windows.print_windows.find(window);
    if (found == windows.print_windows.end()) continue;
    // The callback is moved out first because forget_print_window erases the entry that holds it.
    auto end_job = std::move(found->second.end_job);
    windows.forget_print_window(window);
    // A job still preparing its window closes it as it ends.
    if (end_job) end_job();
    else windows.close_window(window);
  }
}

bool print_window_wanted(SharedAppState& shared, DocumentWindows& windows, WindowId window) {
  close_print_windows_of_ended_sessions(shared, windows);
  return windows.print_windows.contains(window);
}

}  // namespace depot
