#include "database/folded_search.hpp"

#include <sqlite3.h>
#include <unicode/ucasemap.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <new>

namespace depot::database {

namespace {

bool is_ascii(std::string_view text) {
  return std::ranges::all_of(text, [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// Shared by every thread: folding only reads it.
const UCaseMap* fold_map() {
  static const UCaseMap* map = [] {
    UErrorCode status = U_ZERO_ERROR;
    UCaseMap* opened = ucasemap_open(nullptr, U_FOLD_CASE_DEFAULT, &status);
    return U_SUCCESS(status) ? opened : nullptr;
  }();
  return map;
}

// Writes the folding of `text` into `out`. Most names are ASCII, whose
// folding is their lower case; the others go through ICU, whose full folding
// may lengthen them.
void fold_into(std::string& out, std::string_view text) {
  out.clear();
  const UCaseMap* map = fold_map();
  if (map == nullptr || is_ascii(text) || text.size() > static_cast<std::size_t>(INT32_MAX / 4)) {
    out.reserve(text.size());
    for (const char c : text) out.push_back(c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c);
    return;
  }
  const auto length = static_cast<int32_t>(text.size());
  out.resize(text.size() + text.size() / 2 + 8);
  for (;;) {
    UErrorCode status = U_ZERO_ERROR;
    const int32_t written =
        ucasemap_utf8FoldCase(map, out.data(), static_cast<int32_t>(out.size()), text.data(), length, &status);
    if (status == U_BUFFER_OVERFLOW_ERROR) {
      out.resize(static_cast<std::size_t>(written));
      continue;
    }
    if (U_FAILURE(status)) {
      out.assign(text);  // never for well-formed input: ill-formed bytes are copied as they are
      return;
    }
    out.resize(static_cast<std::size_t>(written));
    return;
  }
}

void folded_contains(sqlite3_context* context, int, sqlite3_value** arguments) {
  if (sqlite3_value_type(arguments[0]) == SQLITE_NULL) {
    sqlite3_result_int(context, 0);
    return;
  }
  const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(arguments[0]));
  const std::string_view haystack(text == nullptr ? "" : text, static_cast<std::size_t>(sqlite3_value_bytes(arguments[0])));
  const auto* needle_text = reinterpret_cast<const char*>(sqlite3_value_text(arguments[1]));
  const std::string_view needle(needle_text == nullptr ? "" : needle_text,
                                static_cast<std::size_t>(sqlite3_value_bytes(arguments[1])));
  // One buffer per thread, reused row after row. This runs inside SQLite's
  // C frames, which no exception may cross: a failed allocation is SQLite's
  // own out-of-memory answer.
  thread_local std::string folded;
  try {
    fold_into(folded, haystack);
  } catch (const std::bad_alloc&) {
    folded = std::string();
    sqlite3_result_error_nomem(context);
    return;
  }
  sqlite3_result_int(context, folded.find(needle) != std::string::npos ? 1 : 0);
}

}  // namespace

std::string fold_case(std::string_view text) {
  std::string folded;
  fold_into(folded, text);
  return folded;
}

DbResult<void> add_folded_search(Connection& connection) {
  const int rc = sqlite3_create_function_v2(connection.handle(), "folded_contains", 2,
                                            SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS, nullptr,
                                            folded_contains, nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) return std::unexpected(connection.last_error());
  return {};
}

}  // namespace depot::database
