#pragma once
#include <memory>
#include <new>
#include <mutex>

#include "lib/app_state.hpp"

namespace depot {

// The application state behind its one mutex. An exception escaping while
// the lock is held poisons it: from then on every request answers
// STORAGE_ERROR without running anything, until the program restarts. Memory
// running out is the one exception that leaves the state sound (every
// transaction rolls back as it unwinds), so it fails that body alone.
class SharedAppState {
 public:
  explicit SharedAppState(std::unique_ptr<AppState> state) : state_(std::move(state)) {}

  // Runs `body(AppState&)` under the lock. Returns false (and runs nothing)
  // when the lock is poisoned; a throwing body returns false, and poisons the
  // lock unless it ran out of memory.
  template <class Body>
  bool with_lock(Body&& body) {
    std::lock_guard lock(mutex_);
    if (poisoned_) return false;
    try {
      body(*state_);
      return true;
    } catch (const std::bad_alloc&) {
      return false;
    } catch (...) {
      poisoned_ = true;
      return false;
    }
  }

  bool poisoned() {
    std::lock_guard lock(mutex_);
    return poisoned_;
  }

 private:
  std::mutex mutex_;
  bool poisoned_ = false;
  std::unique_ptr<AppState> state_;
};

}  // namespace depot
