#pragma once
// Growth of texts that may reach hundreds of megabytes (the whole listings and
// the CSV exports, written row by row).
#include <cstddef>
#include <cstdint>
#include <string>
#include <thread>

namespace depot {

// Makes room for `bytes` more in `text` without a later reallocation. A text
// past a few megabytes grows by doubling into memory that the system is asked
// to back with huge pages: writing 300 MB then takes a few hundred page
// faults instead of one every 4 KiB, which otherwise costs more than reading
// the rows on a virtual machine. The text itself is unchanged.
void make_room(std::string& text, std::size_t bytes);

// The room of a text written row by row when the number of rows is known
// beforehand: once the first rows show how long a row is, room is made for
// all the rows at once, so the text is not copied again as it grows. A wrong
// count only costs the doubling again, or reserved memory never touched.
class RowsTextRoom {
 public:
  explicit RowsTextRoom(std::int64_t expected_rows) : expected_rows_(expected_rows) {}
  RowsTextRoom(const RowsTextRoom&) = delete;
  RowsTextRoom& operator=(const RowsTextRoom&) = delete;
  ~RowsTextRoom();
  // Before each row: room for at least `row_bytes` more.
  void before_row(std::string& text, std::size_t row_bytes);

 private:
  void wait_for_pages();
  std::thread pages_;  // asks the system for the room's pages meanwhile
  std::int64_t expected_rows_;
  std::int64_t rows_ = 0;
  std::size_t start_ = 0;  // the text's size before the first row
};

}  // namespace depot
