/*
 * Builds the escaped text of the printable page's cells and the Unicode tests that decide a cell's
 * alignment, its direction isolation and its column's width. Each test decodes UTF-8 through
 * every_character, which stops at the first character its visitor refuses, so starts_numeric and
 * reads_left_to_right read only up to the character that decides them. cell_display_text alone
 * converts a cell and enforces its size limit; cell_text and the page builder escape its result.
 */
#include "document_output/page_text.hpp"

#include <unicode/locid.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <array>
#include <cstdint>

#include "engine/helpers.hpp"
#include "lib/request_command.hpp"

namespace depot {

namespace {

// Nd, Nl and No, so Arabic-Indic digits count as well as ASCII ones.
bool is_number_character(UChar32 c) {
  const auto category = u_charType(c);
  return category == U_DECIMAL_DIGIT_NUMBER || category == U_LETTER_NUMBER || category == U_OTHER_NUMBER;
}

constexpr UChar32 kLeftToRightMark = 0x200E;

// U+200E, U+200F and U+061C: invisible marks that set the direction of what
// follows; the Arabic screens put one before a signed figure.
bool is_direction_mark(UChar32 c) { return c == kLeftToRightMark || c == 0x200F || c == 0x061C; }

bool is_ltr_character(UChar32 c) {
  return (c >= 0 && c < 0x80) || is_number_character(c) || c == 0x00A0 || c == 0x066B || c == 0x066C ||
         c == 0x202F || c == kLeftToRightMark;
}

// The code points of the text in order; an ill-formed sequence gives a
// negative value, which none of the tests accepts.
template <class Visit>
bool every_character(std::string_view text, Visit visit) {
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
  const auto length = static_cast<int32_t>(text.size());
  for (int32_t i = 0; i < length;) {
    UChar32 c;
    // U8_NEXT moves i past the sequence, and past at least one byte of an ill-formed one, so the
    // loop always ends.
    U8_NEXT(bytes, i, length, c);
    // A false return means a visitor stopped early; true means every character was seen.
    if (!visit(c)) return false;
  }
  return true;
}

// The root locale applies no language's own casing rules; Arabic has no case and passes unchanged.
std::string unicode_lower(std::string_view text) {
  std::string lower;
  icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())))
      .toLower(icu::Locale::getRoot())
      .toUTF8String(lower);
  return lower;
}

void append_escaped(std::string& escaped, char c) {
  switch (c) {
    case '&': escaped += "&amp;"; break;
    case '<': escaped += "&lt;"; break;
    case '>': escaped += "&gt;"; break;
    case '"': escaped += "&quot;"; break;
    case '\'': escaped += "&#39;"; break;
    default: escaped += c;
  }
}

// ASCII space and tab through carriage return (9..13) only; a no-break space stays inside a run.
bool is_white_space(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

bool is_break_after(char c) { return c == '/' || c == '.' || c == '@' || c == '-'; }

// Counts bytes that are not UTF-8 continuation bytes (10xxxxxx), so "déc" is 4 bytes but 3
// characters.
std::size_t character_count(std::string_view text) {
  return static_cast<std::size_t>(std::ranges::count_if(text, [](char c) { return (c & 0xC0) != 0x80; }));
}

void append_breakable_run(std::string& written, std::string_view run) {
  written += "<span class=\"breakable\">";
  for (std::size_t i = 0; i < run.size(); ++i) {
    append_escaped(written, run[i]);
    // After the last of a group of signs ("https://" breaks once).
    if (is_break_after(run[i]) && i + 1 < run.size() && !is_break_after(run[i + 1])) written += "<wbr>";
  }
  written += "</span>";
}

}  // namespace

std::string html_escape(std::string_view text) {
  std::string escaped;
  escaped.reserve(text.size() + text.size() / 8);
  for (char c : text) append_escaped(escaped, c);
  return escaped;
}

std::string html_escape_breakable(std::string_view text) {
  std::string written;
  written.reserve(text.size() + text.size() / 8);
  // Leading white space gives an empty first run, which writes nothing; white space itself is
  // copied unchanged.
  for (std::size_t from = 0; from < text.size();) {
    std::size_t end = from;
    while (end < text.size() && !is_white_space(text[end])) ++end;
    const std::string_view run = text.substr(from, end - from);
    // Characters, not bytes: 24 Arabic letters (48 bytes) are still a word, a 25-character link is
    // not.
    if (character_count(run) > kLongestWord) {
      append_breakable_run(written, run);
    } else {
      for (char c : run) append_escaped(written, c);
    }
    for (from = end; from < text.size() && is_white_space(text[from]); ++from) written += text[from];
  }
  return written;
}

Result<std::string> cell_display_text(const Json& cell) {
  std::string text;
  if (cell.is_null()) return text;
  if (cell.is_number()) {
    text = dump_json(cell);
  } else if (cell.is_string()) {
    text = cell.get_ref<const std::string&>();
  } else {
    return fail("INVALID_INPUT");
  }
  // The limit is in bytes and applies after conversion, to numbers as well as texts.
  if (text.size() > kMaxCellBytes) return fail("INVALID_INPUT");
  return text;
}

Result<std::string> cell_text(const Json& cell) { return html_escape(DEPOT_TRY(cell_display_text(cell))); }

bool is_ltr_text(std::string_view text) {
  return !text.empty() && every_character(text, is_ltr_character);
}

bool starts_numeric(std::string_view text) {
  bool numeric = false;
  every_character(text, [&](UChar32 c) {
    if (is_direction_mark(c)) return true;
    // Only the first character that is not a direction mark decides; an empty text, or one of
    // marks only, is not numeric.
    numeric = c == '+' || c == '-' || (c >= 0 && is_number_character(c));
    return false;
  });
  return numeric;
}

bool reads_left_to_right(std::string_view text) {
  bool left_to_right = false;
  every_character(text, [&](UChar32 c) {
    // An ill-formed byte ends the search with false.
    if (c < 0) return false;
    const auto direction = u_charDirection(c);
    if (direction != U_LEFT_TO_RIGHT && direction != U_RIGHT_TO_LEFT && direction != U_RIGHT_TO_LEFT_ARABIC)
      return true;
    left_to_right = direction == U_LEFT_TO_RIGHT;
    return false;
  });
  return left_to_right;
}

bool is_read_whole(std::string_view text) {
  const bool white_space = text.find_first_of(" \t\n\r\f\v") != std::string_view::npos;
  if (is_ltr_text(text) && !white_space) return true;
  if (!starts_numeric(text)) return false;
  std::size_t characters = 0;
  // Counts code points: "1.234,5 MAD" has 11 and is kept whole, a 33-character text is not.
  return every_character(text, [&](UChar32) { return ++characters <= kLongestFigure; });
}

bool has_joining_letters(std::string_view text) {
  return !every_character(text, [](UChar32 c) {
    if (c < 0) return true;
    const auto joining = u_getIntPropertyValue(c, UCHAR_JOINING_TYPE);
    // Only dual, right and left joining count; transparent and join-causing characters do not.
    return joining != U_JT_DUAL_JOINING && joining != U_JT_RIGHT_JOINING && joining != U_JT_LEFT_JOINING;
  });
}

double column_weight(const Json& header) {
  static constexpr std::array<std::string_view, 7> kWideWords{"produit", "product", "المنتج", "notes",
                                                              "ملاحظات", "adresse", "العنوان"};
  // The whole header of the screens' name column ("Nom", "name", "الاسم").
  static constexpr std::array<std::string_view, 3> kNameHeaders{"nom", "name", "الاسم"};
  // A header that is not a text, such as a number or null, gets weight 1.0.
  if (!header.is_string()) return 1.0;
  const std::string lower = unicode_lower(header.get_ref<const std::string&>());
  for (std::string_view word : kWideWords) {
    // A substring test on the lower-cased header, so "Nom du produit" weighs 2.5.
    if (lower.find(word) != std::string::npos) return 2.5;
  }
  const std::string_view name = trim_white_space(lower);
  // Whole header only, after trimming: "Nom" weighs 2.5, "Nom du client" 1.0.
  if (std::ranges::find(kNameHeaders, name) != kNameHeaders.end()) return 2.5;
  return 1.0;
}

}  // namespace depot
