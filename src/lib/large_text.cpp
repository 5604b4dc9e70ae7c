#include "lib/large_text.hpp"

#include <algorithm>
#include <cstdint>
#include <exception>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace depot {

namespace {

constexpr std::size_t kHugePage = std::size_t{2} << 20;
constexpr std::size_t kLargeText = std::size_t{8} << 20;  // below this, the usual growth
constexpr std::int64_t kSampleRows = 1000;                  // rows that tell the length of a row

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

// Has the system back the unused room of `text` with memory on another
// thread, while the rows are read: on a virtual machine a page of fresh
// memory costs far more to provide than to write.
std::thread provide_pages(std::string& text) {
#if defined(__linux__)
  constexpr int kPopulateWrite = 23;  // MADV_POPULATE_WRITE, Linux 5.14
  constexpr std::uintptr_t kPage = 4096;
  const auto begin = reinterpret_cast<std::uintptr_t>(text.data());
  const std::uintptr_t first = (begin + text.size() + kPage - 1) / kPage * kPage;
  const std::uintptr_t last = (begin + text.capacity()) / kPage * kPage;
  if (last <= first) return {};
  return std::thread([first, last] { ::madvise(reinterpret_cast<void*>(first), last - first, kPopulateWrite); });
#else
  (void)text;
  return {};
#endif
}

}  // namespace

void make_room(std::string& text, std::size_t bytes) {
  const std::size_t needed = text.size() + bytes;
  if (needed <= text.capacity()) return;
  if (needed < kLargeText) {
    text.reserve(std::max(needed, text.capacity() * 2));
    return;
  }
  // The new buffer is advised before the old text is copied into it.
  std::string larger;
  larger.reserve(std::max(needed, text.capacity() * 2));
  advise_huge_pages(larger);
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
      if (text.capacity() - text.size() >= kLargeText) pages_ = provide_pages(text);
      return;
    } catch (const std::exception&) {
    }
  }
  if (text.size() + row_bytes > text.capacity()) wait_for_pages();  // the text is about to move
  make_room(text, row_bytes);
}

void RowsTextRoom::wait_for_pages() {
  if (pages_.joinable()) pages_.join();
}

RowsTextRoom::~RowsTextRoom() { wait_for_pages(); }

}  // namespace depot
