#include "engine/phase2/csv_reader.hpp"

#include <algorithm>

#include "engine/phase2/formula_guard.hpp"

namespace depot {

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// ";" when the first line holds a semicolon anywhere (quotes included), else
// ",". Only a line feed ends that line, so a file of lone CR line ends is
// searched whole.
char detect_delimiter(std::string_view text) {
  const std::string_view first_line = text.substr(0, text.find('\n'));
  return first_line.find(';') != std::string_view::npos ? ';' : ',';
}

class CsvParser {
 public:
  CsvParser(std::string_view text, char delimiter) : text_(text), delimiter_(delimiter) {}

  Result<CsvRecords> run() {
    for (position_ = 0; position_ < text_.size(); ++position_) {
      DEPOT_TRY_VOID(in_quotes_ ? read_quoted(text_[position_]) : read_unquoted(text_[position_]));
    }
    if (in_quotes_) return fail("INVALID_CSV");
    // A text that ended with a line end (or is empty) has no open record.
    if (!record_.empty() || !field_.empty()) DEPOT_TRY_VOID(end_record());
    return std::move(records_);
  }

 private:
  Result<void> read_unquoted(char c) {
    if (c == '"') {
      if (!field_.empty() || after_closing_quote_) return fail("INVALID_CSV");
      in_quotes_ = true;
      return {};
    }
    if (c == delimiter_) {
      end_field();
      return {};
    }
    if (c == '\n' || c == '\r') {
      // CR LF is one record end.
      if (c == '\r' && position_ + 1 < text_.size() && text_[position_ + 1] == '\n') ++position_;
      return end_record();
    }
    if (after_closing_quote_) return fail("INVALID_CSV");
    return add(c);
  }

  Result<void> read_quoted(char c) {
    if (c != '"') return add(c);
    if (position_ + 1 < text_.size() && text_[position_ + 1] == '"') {
      ++position_;
      return add('"');
    }
    in_quotes_ = false;
    after_closing_quote_ = true;
    return {};
  }

  // The limit is checked as the field grows, so an over-long field is refused
  // without reading further. It counts the field as the importers keep it:
  // the apostrophe that the export puts before a formula comes off, so a
  // full-length text guarded by the export still fits.
  Result<void> add(char c) {
    field_.push_back(c);
    if (field_.size() > kMaxCsvFieldBytes && without_formula_guard(field_).size() > kMaxCsvFieldBytes) {
      return fail("INVALID_CSV");
    }
    return {};
  }

  void end_field() {
    record_.push_back(std::move(field_));
    field_.clear();
    after_closing_quote_ = false;
  }

  Result<void> end_record() {
    if (record_.empty() && field_.empty()) {
      // A blank line: nothing to keep, nothing to allocate.
      after_closing_quote_ = false;
      return {};
    }
    end_field();
    // Blank lines, lines of delimiters only and lines of empty quoted cells
    // are dropped; the record's storage is reused for the next one.
    const bool blank = std::ranges::all_of(record_, [](const std::string& field) { return field.empty(); });
    if (!blank) {
      if (records_.size() == kMaxCsvRecords) return fail("IMPORT_LIMIT");
      records_.push_back(std::move(record_));
    }
    record_.clear();
    return {};
  }

  std::string_view text_;
  char delimiter_;
  std::size_t position_ = 0;
  std::string field_;
  CsvRecord record_;
  CsvRecords records_;
  bool in_quotes_ = false;
  bool after_closing_quote_ = false;
};

}  // namespace

Result<CsvRecords> read_csv(std::string_view text) {
  if (text.size() > kMaxCsvBytes) return fail("IMPORT_LIMIT");
  while (text.starts_with(kByteOrderMark)) text.remove_prefix(kByteOrderMark.size());
  return CsvParser(text, detect_delimiter(text)).run();
}

}  // namespace depot
