#include "document_output/page_text.hpp"

#include <unicode/locid.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utf8.h>

#include <array>
#include <cstdint>

#include "lib/request_command.hpp"

namespace depot {

namespace {

bool is_number_character(UChar32 c) {
  const auto category = u_charType(c);
  return category == U_DECIMAL_DIGIT_NUMBER || category == U_LETTER_NUMBER || category == U_OTHER_NUMBER;
}

bool is_ltr_character(UChar32 c) {
  return (c >= 0 && c < 0x80) || is_number_character(c) || c == 0x00A0 || c == 0x066B || c == 0x066C ||
         c == 0x202F;
}

// The code points of the text in order; an ill-formed sequence gives a
// negative value, which none of the tests accepts.
template <class Visit>
bool every_character(std::string_view text, Visit visit) {
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
  const auto length = static_cast<int32_t>(text.size());
  for (int32_t i = 0; i < length;) {
    UChar32 c;
    U8_NEXT(bytes, i, length, c);
    if (!visit(c)) return false;
  }
  return true;
}

std::string unicode_lower(std::string_view text) {
  std::string lower;
  icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())))
      .toLower(icu::Locale::getRoot())
      .toUTF8String(lower);
  return lower;
}

}  // namespace

std::string html_escape(std::string_view text) {
  std::string escaped;
  escaped.reserve(text.size() + text.size() / 8);
  for (char c : text) {
    switch (c) {
      case '&': escaped += "&amp;"; break;
      case '<': escaped += "&lt;"; break;
      case '>': escaped += "&gt;"; break;
      case '"': escaped += "&quot;"; break;
      case '\'': escaped += "&#39;"; break;
      default: escaped += c;
    }
  }
  return escaped;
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
  if (text.size() > kMaxCellBytes) return fail("INVALID_INPUT");
  return text;
}

Result<std::string> cell_text(const Json& cell) { return html_escape(DEPOT_TRY(cell_display_text(cell))); }

bool is_ltr_text(std::string_view text) {
  return !text.empty() && every_character(text, is_ltr_character);
}

bool starts_numeric(std::string_view text) {
  if (text.empty()) return false;
  if (text.front() == '+' || text.front() == '-') return true;
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
  int32_t i = 0;
  UChar32 c;
  U8_NEXT(bytes, i, static_cast<int32_t>(text.size()), c);
  return c >= 0 && is_number_character(c);
}

double column_weight(const Json& header) {
  static constexpr std::array<std::string_view, 7> kWideWords{"produit", "product", "المنتج", "notes",
                                                              "ملاحظات", "adresse", "العنوان"};
  if (!header.is_string()) return 1.0;
  const std::string lower = unicode_lower(header.get_ref<const std::string&>());
  for (std::string_view word : kWideWords) {
    if (lower.find(word) != std::string::npos) return 2.5;
  }
  return 1.0;
}

}  // namespace depot
