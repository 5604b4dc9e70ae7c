#pragma once
// A print belongs to the session of the user who asked for it, from the job's
// start: once that session ends (signed out, lapsed, emptied by a restore, the
// user archived), the print's window closes with its dialog, and a job still
// preparing its window ends with UNAUTHORIZED without showing anything.
// Sessions end through requests, checked after each one, or by lapsing, which
// a timer looks for while any print window is open.
#include <chrono>
#include <functional>
#include <string>

#include "document_output/document_windows.hpp"
#include "lib/shared_state.hpp"

namespace depot {

inline constexpr std::chrono::seconds kPrintSessionWatchPeriod{1};

// Watches the window of a print job from its creation; `end_job` ends the job
// while it still prepares the window.
void watch_print_window(SharedAppState& shared, DocumentWindows& windows, WindowId window, std::string token,
                        std::function<void()> end_job);

// Closes the print windows whose session has ended, ending the jobs that
// still prepare theirs; run after each request of the main window.
void close_print_windows_of_ended_sessions(SharedAppState& shared, DocumentWindows& windows);

// Asked right before a print window is shown or its dialog opened: true while
// the window is open and its session lasts, else the window is closed.
bool print_window_wanted(SharedAppState& shared, DocumentWindows& windows, WindowId window);

}  // namespace depot
