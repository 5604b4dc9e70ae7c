#pragma once
// Text helpers of the printable page: escaping, the display text of a cell,
// and the small Unicode tests that decide alignment, direction isolation and
// column widths.
#include <string>
#include <string_view>

#include "lib/result.hpp"

namespace depot {

// Longest display text of one cell, in UTF-8 bytes.
inline constexpr std::size_t kMaxCellBytes = 2000;

// "&", "<", ">", the double quote and the apostrophe as entities.
std::string html_escape(std::string_view text);

// The display text of a cell before escaping: null -> "", a number -> its
// JSON text, a text -> itself. INVALID_INPUT for a boolean, an array, an
// object, or a display text over 2000 bytes.
Result<std::string> cell_display_text(const Json& cell);

// cell_display_text, escaped for the page.
Result<std::string> cell_text(const Json& cell);

// Not empty, and every character ASCII, a Unicode number (Nd, Nl, No), or
// one of U+00A0, U+066B, U+066C, U+202F and the left-to-right mark U+200E:
// text that must keep its left to right order inside an Arabic page
// (amounts, dates, references, codes).
bool is_ltr_text(std::string_view text);

// The first character after any direction marks (U+200E, U+200F, U+061C)
// is "+", "-" or a Unicode number.
bool starts_numeric(std::string_view text);

// The first character with a strong direction is left to right (Latin
// text): on an Arabic page such text is isolated to keep its own order.
bool reads_left_to_right(std::string_view text);

// A code, a reference, a barcode, a number or a date, which a printed cell
// keeps on one line when no column kind says so: left-to-right text
// (is_ltr_text) without white space, or a text of at most kLongestFigure
// characters that starts like a number ("1.234,5 MAD", "14 déc. 2026, 10:32").
inline constexpr std::size_t kLongestFigure = 32;
bool is_read_whole(std::string_view text);

// A run of more characters than this without white space is no word (a
// link, an e-mail address, words run together): the line may break inside
// it rather than widen its column.
inline constexpr std::size_t kLongestWord = 24;

// html_escape, with each run longer than kLongestWord wrapped in
// <span class="breakable">, whose line may break anywhere, and a <wbr> after
// each "/", ".", "@" or "-" in it, where it breaks first.
std::string html_escape_breakable(std::string_view text);

// A letter that joins its neighbours (Arabic and the other joining scripts):
// such a word cut in two loses its shapes.
bool has_joining_letters(std::string_view text);

// 2.5 for the wide columns (product names, notes, addresses, and the name
// column), else 1.0.
double column_weight(const Json& header);

}  // namespace depot
