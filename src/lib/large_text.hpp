#pragma once
// Growth of texts that may reach hundreds of megabytes (the whole listings and
// the CSV exports, written row by row).
#include <cstddef>
#include <cstdint>
#include <string>

namespace depot {

// Makes room for `bytes` more in `text` without a later reallocation: the
// text grows by doubling, past two megabytes into memory that the system is
// asked to back with huge pages, and the memory its bytes are copied into is
// provided in one request first (see RowsTextRoom). The text itself is
// unchanged.
void make_room(std::string& text, std::size_t bytes);

// The room of a text written row by row. When the number of rows is known
// beforehand, room is made for all of them at once as soon as the first rows
// show how long a row is, so the text is not copied again as it grows (a
// wrong count only costs the doubling again, or reserved memory never
// touched). The memory just ahead of the text is provided in large steps, on
// this thread: one request to the system backs a whole step, where writing
// into fresh memory would take one page fault after another, each far dearer
// on a virtual machine. Where the system cannot provide memory ahead, the
// pages come by faults as the text is written.
class RowsTextRoom {
 public:
  explicit RowsTextRoom(std::int64_t expected_rows = 0) : expected_rows_(expected_rows) {}
  // Before each row: room for at least `row_bytes` more.
  void before_row(std::string& text, std::size_t row_bytes);

 private:
  void provide_ahead(std::string& text, std::size_t bytes);

  std::int64_t expected_rows_;
  std::int64_t rows_ = 0;
  std::size_t start_ = 0;               // the text's size before the first row
  const char* provided_for_ = nullptr;  // the buffer whose memory is provided up to...
  std::size_t provided_ = 0;            // ...this size
};

}  // namespace depot
