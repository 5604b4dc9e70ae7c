#include "lib/large_text.hpp"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <exception>

#if defined(__linux__)
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace depot {

namespace {

constexpr std::size_t kHugePage = std::size_t{2} << 20;
constexpr std::size_t kLargeText = kHugePage;                // from this size on, huge pages
constexpr std::size_t kProvideStep = std::size_t{32} << 20;  // memory provided ahead at once
constexpr std::int64_t kSampleRows = 1000;                     // rows that tell the length of a row

// Advice only: where the system has no huge pages the text is as fast as before.
void advise_huge_pages(std::string& text) {
#if defined(__linux__) && defined(MADV_HUGEPAGE)
  const auto begin = reinterpret_cast<std::uintptr_t>(text.data());
  const std::uintptr_t first = (begin + kHugePage - 1) / kHugePage * kHugePage;
  const std::uintptr_t last = (begin + text.capacity()) / kHugePage * kHugePage;
  if (last > first) ::madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
#else
  (void)text;
#endif
}

// Has the system back the bytes [from, to) of the text's buffer with memory
// now, as writing them would, whole pages only. False when it cannot (a
// kernel older than Linux 5.14), and from then on it is not asked again.
bool provide_memory(const std::string& text, std::size_t from, std::size_t to) {
#if defined(__linux__) && defined(MADV_POPULATE_WRITE)
  static std::atomic<bool> unsupported{false};
  if (unsupported.load(std::memory_order_relaxed)) return false;
  const auto page = static_cast<std::uintptr_t>(::getpagesize());
  const auto begin = reinterpret_cast<std::uintptr_t>(text.data());
  const std::uintptr_t first = (begin + from + page - 1) / page * page;
  const std::uintptr_t last = (begin + to) / page * page;
  if (last <= first) return true;
  if (::madvise(reinterpret_cast<void*>(first), last - first, MADV_POPULATE_WRITE) == 0) return true;
  if (errno == EINVAL) unsupported.store(true, std::memory_order_relaxed);
  return false;
#else
  (void)text, (void)from, (void)to;
  return false;
#endif
}

}  // namespace

void make_room(std::string& text, std::size_t bytes) {
  const std::size_t needed = text.size() + bytes;
  if (needed <= text.capacity()) return;
  // The new buffer is advised, and the memory the old text is copied into
  // provided, before the copy.
  std::string larger;
  larger.reserve(std::max(needed, text.capacity() * 2));
  if (larger.capacity() >= kLargeText) advise_huge_pages(larger);
  (void)provide_memory(larger, 0, text.size());
  larger.append(text);
  text.swap(larger);
}

void RowsTextRoom::before_row(std::string& text, std::size_t row_bytes) {
  if (rows_ == 0) start_ = text.size();
  if (++rows_ == kSampleRows + 1 && expected_rows_ > kSampleRows) {
    const std::size_t per_row = (text.size() - start_) / kSampleRows + 1;
    const auto rows_left = static_cast<std::size_t>(expected_rows_ - kSampleRows);
    // An eighth more than the sample promises: rows differ in length. The
    // room is only an advance: refused, the text grows as usual.
    try {
      make_room(text, rows_left * per_row / 8 * 9 + row_bytes);
    } catch (const std::exception&) {
    }
  }
  make_room(text, row_bytes);
  provide_ahead(text, row_bytes);
}

void RowsTextRoom::provide_ahead(std::string& text, std::size_t bytes) {
  if (provided_for_ != text.data()) {  // a new buffer: what it holds was written, nothing more
    provided_for_ = text.data();
    provided_ = text.size();
  }
  if (text.size() + bytes <= provided_ || provided_ >= text.capacity()) return;
  const std::size_t step_end = std::min(text.capacity(), text.size() + bytes + kProvideStep);
  // Refused, the pages come by faults as the text is written.
  provided_ = provide_memory(text, provided_, step_end) ? step_end : text.capacity();
}

}  // namespace depot
