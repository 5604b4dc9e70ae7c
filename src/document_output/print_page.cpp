#include "document_output/print_page.hpp"

#include <charconv>
#include <string_view>
#include <vector>

#include "document_output/logo_check.hpp"
#include "document_output/page_style.hpp"
#include "document_output/page_text.hpp"
#include "engine/helpers.hpp"

namespace depot {

namespace {

struct PageLanguage {
  bool right_to_left;
  std::string_view lang;
  std::string_view dir;
  std::string_view ice_label;
  std::string_view phone_label;
  std::string_view email_label;
  std::string_view footer_opening;
};

constexpr PageLanguage kFrench{false, "fr", "ltr", "ICE : ", "Téléphone : ", "E-mail : ",
                               "Généré avec Korvel Depot One · 1.0.0 · "};
constexpr PageLanguage kArabic{true, "ar", "rtl", "التعريف الموحد للمقاولة : ", "الهاتف : ", "البريد الإلكتروني : ",
                               "تم الإنشاء بواسطة Korvel Depot One · 1.0.0 · "};

using Escape = std::string (*)(std::string_view);

// The escaped text; on a right-to-left page, each line that reads left to
// right is isolated so that its own direction orders it ("12, rue des
// Orangers" keeps its number first, a French note its full stop last).
std::string in_own_direction(std::string_view text, const PageLanguage& language, Escape escape = html_escape) {
  if (!language.right_to_left) return escape(text);
  std::string written;
  for (std::size_t from = 0;;) {
    const std::size_t end = text.find('\n', from);
    const std::string_view line = text.substr(from, end == std::string_view::npos ? end : end - from);
    if (reads_left_to_right(line)) {
      written += "<bdi dir=\"auto\">" + escape(line) + "</bdi>";
    } else {
      written += escape(line);
    }
    if (end == std::string_view::npos) return written;
    written += '\n';
    from = end + 1;
  }
}

// A key that is absent, or arguments that are not an object, read as null.
const Json& arg(const Json& args, std::string_view key) {
  static const Json kNull;
  if (!args.is_object()) return kNull;
  const auto it = args.find(key);
  return it == args.end() ? kNull : *it;
}

// Only the boolean false hides a part of the letterhead.
bool hidden(const Json& args, std::string_view key) {
  const Json& flag = arg(args, key);
  return flag.is_boolean() && !flag.get<bool>();
}

const Json* find_company_row(const Json& company, std::string_view key) {
  if (!company.is_array()) return nullptr;
  for (const Json& row : company) {
    if (!row.is_object()) continue;
    const auto found = row.find("key");
    if (found != row.end() && found->is_string() && found->get_ref<const std::string&>() == key) return &row;
  }
  return nullptr;
}

// The text value of the first row with the key; none when that row's value
// is not a text (a later row with the same key never counts).
std::optional<std::string> company_text(const Json& company, std::string_view key) {
  const Json* row = find_company_row(company, key);
  if (row == nullptr) return std::nullopt;
  const auto value = row->find("value");
  if (value == row->end() || !value->is_string()) return std::nullopt;
  return value->get<std::string>();
}

std::string_view orientation_word(const Json& args, std::size_t header_count) {
  const Json& orientation = arg(args, "orientation");
  if (orientation == "landscape") return "landscape";
  if (orientation == "portrait") return "portrait";
  return header_count >= 9 ? "landscape" : "portrait";
}

Result<void> write_letterhead(std::string& page, const Json& args, const Json& company,
                              const PageLanguage& language) {
  page += "<header>";
  if (const auto logo = logo_if_shown(company_text(company, "logo"), args)) {
    // A stored logo is checked again: it may not have come through the
    // company profile.
    if (!validate_logo_data_url(*logo)) return fail("INVALID_INPUT");
    page += "<img alt=\"Logo\" src=\"" + html_escape(*logo) +
            "\" style=\"max-width:120px;max-height:70px;object-fit:contain;margin-bottom:8px\">";
  }
  const bool show_ice = !hidden(args, "show_ice");
  const bool show_contacts = !hidden(args, "show_contacts");
  struct Line {
    std::string_view key;
    bool shown;
    std::string_view label;  // empty: no label and no direction isolation
    std::string_view open;
    std::string_view close;
  };
  const Line lines[] = {
      {"company", true, "", "<h2>", "</h2>"},
      {"trade_name", true, "", "<p>", "</p>"},
      {"ice", show_ice, language.ice_label, "<p>", "</p>"},
      {"address", show_contacts, "", "<p>", "</p>"},
      {"city", show_contacts, "", "<p>", "</p>"},
      {"phone", show_contacts, language.phone_label, "<p>", "</p>"},
      {"email", show_contacts, language.email_label, "<p>", "</p>"},
  };
  for (const Line& line : lines) {
    if (!line.shown) continue;
    const auto value = company_text(company, line.key);
    if (!value || value->empty()) continue;
    page += line.open;
    if (line.label.empty()) {
      page += in_own_direction(*value, language);
    } else {
      page += line.label;
      page += "<bdi dir=\"ltr\">" + html_escape(*value) + "</bdi>";
    }
    page += line.close;
  }
  page += "</header>";
  return {};
}

void write_column_widths(std::string& page, const Json& headers) {
  double sum = 0;
  for (const Json& header : headers) sum += column_weight(header);
  for (const Json& header : headers) {
    // to_chars, not printf: the window's locale may use a decimal comma.
    char width[32];
    const auto written = std::to_chars(width, width + sizeof width, column_weight(header) * 100 / sum,
                                       std::chars_format::fixed, 2);
    page += "<col style=\"width:";
    page.append(width, written.ptr);
    page += "%\">";
  }
}

// What a column holds, as the screen that prints it says in "column_kinds":
// text, a code (SKUs, barcodes, references; dates alike) or a figure. A
// screen that says nothing leaves each cell to be judged by its own text.
enum class ColumnKind { kUnsaid, kText, kCode, kFigure };

Result<std::vector<ColumnKind>> column_kinds(const Json& args, std::size_t column_count) {
  const Json& said = arg(args, "column_kinds");
  if (said.is_null()) return std::vector<ColumnKind>(column_count, ColumnKind::kUnsaid);
  if (!said.is_array() || said.size() != column_count) return fail("INVALID_INPUT");
  std::vector<ColumnKind> kinds;
  for (const Json& kind : said) {
    if (kind == "text") kinds.push_back(ColumnKind::kText);
    else if (kind == "code" || kind == "date") kinds.push_back(ColumnKind::kCode);
    else if (kind == "figure") kinds.push_back(ColumnKind::kFigure);
    else return fail("INVALID_INPUT");
  }
  return kinds;
}

// A figure aligns to the end of the line; a cell kept whole never breaks its
// line (codes, numbers and dates).
struct CellLayout {
  bool figure;
  bool whole;
};

CellLayout cell_layout(const Json& cell, std::string_view text, ColumnKind kind) {
  if (cell.is_number()) return {true, true};
  if (cell.is_null()) return {false, false};
  switch (kind) {
    case ColumnKind::kText: return {false, false};
    case ColumnKind::kCode: return {false, true};
    case ColumnKind::kFigure: return {true, true};
    case ColumnKind::kUnsaid: break;
  }
  return {starts_numeric(text), is_read_whole(text)};
}

Result<void> write_header(std::string& page, const Json& header) {
  const std::string text = DEPOT_TRY(cell_display_text(header));
  page += has_joining_letters(text) ? "<th class=\"joined\">" : "<th>";
  page += html_escape(text);
  page += "</th>";
  return {};
}

// How the lines of a cell may break, as a further class: " whole" keeps it
// on one line; " joined" marks words whose letters join, which are never cut
// even when the printing window must cut others to fit the page (see the
// document window's pagination). Elsewhere a run too long for a word may
// break inside itself.
Result<void> write_row(std::string& page, const Json& row, const std::vector<ColumnKind>& kinds,
                       const PageLanguage& language) {
  if (!row.is_array() || row.size() != kinds.size()) return fail("INVALID_INPUT");
  page += "<tr>";
  for (std::size_t column = 0; column < kinds.size(); ++column) {
    const Json& cell = row[column];
    const std::string text = DEPOT_TRY(cell_display_text(cell));
    const CellLayout layout = cell_layout(cell, text, kinds[column]);
    // Number-like texts keep their left-to-right order in an Arabic page.
    const bool isolate = cell.is_number() || (cell.is_string() && is_ltr_text(text));
    page += layout.figure ? "<td class=\"numeric" : "<td class=\"text";
    if (layout.whole) page += " whole";
    else if (has_joining_letters(text)) page += " joined";
    page += "\">";
    const Escape escape = layout.whole ? html_escape : html_escape_breakable;
    if (isolate) {
      page += "<bdi dir=\"ltr\">" + escape(text) + "</bdi>";
    } else {
      page += in_own_direction(text, language, escape);
    }
    page += "</td>";
  }
  page += "</tr>";
  return {};
}

Result<void> check_arguments(const Json& args) {
  const Json& title = arg(args, "title");
  if (!title.is_string()) return fail("INVALID_INPUT");
  const auto& title_text = title.get_ref<const std::string&>();
  if (title_text.size() > kMaxPrintTitleBytes || trim_white_space(title_text).empty()) return fail("INVALID_INPUT");
  const Json& headers = arg(args, "headers");
  const Json& rows = arg(args, "rows");
  const Json& details = arg(args, "details");
  if (!headers.is_array() || !rows.is_array() || !details.is_array()) return fail("INVALID_INPUT");
  if (headers.empty() || headers.size() > kMaxPrintHeaders || rows.size() > kMaxPrintRows ||
      details.size() > kMaxPrintDetails) {
    return fail("PRINT_LIMIT");
  }
  return {};
}

}  // namespace

std::optional<std::string> logo_if_shown(const std::optional<std::string>& logo, const Json& args) {
  if (!logo || logo->empty() || hidden(args, "show_logo")) return std::nullopt;
  return logo;
}

const Json* find_logo_setting(const Json& company) { return find_company_row(company, "logo"); }

const Json* find_document_note(const Json& company) { return find_company_row(company, "document_note"); }

Result<std::string> render_print_document(const Json& args) {
  DEPOT_TRY_VOID(check_arguments(args));
  const Json& headers = arg(args, "headers");
  const std::vector<ColumnKind> kinds = DEPOT_TRY(column_kinds(args, headers.size()));
  const Json& company = arg(args, "company");
  const PageLanguage& language = arg(args, "language") == "ar" ? kArabic : kFrench;
  const std::string title = html_escape(arg(args, "title").get_ref<const std::string&>());

  std::string page;
  page += "<!doctype html><html lang=\"";
  page += language.lang;
  page += "\" dir=\"";
  page += language.dir;
  page += "\"><head><meta charset=\"utf-8\"><meta name=\"referrer\" content=\"no-referrer\"><title>" + title +
          "</title><style>";
  page += print_style_sheet(orientation_word(args, headers.size()));
  page += "</style></head><body>";

  if (company.is_array()) DEPOT_TRY_VOID(write_letterhead(page, args, company, language));

  page += "<h1>" + title + "</h1><div class=\"details\">";
  for (const Json& detail : arg(args, "details")) page += "<p>" + DEPOT_TRY(cell_text(detail)) + "</p>";
  page += "</div><table><colgroup>";
  write_column_widths(page, headers);
  page += "</colgroup><thead><tr>";
  for (const Json& header : headers) DEPOT_TRY_VOID(write_header(page, header));
  page += "</tr></thead><tbody>";
  for (const Json& row : arg(args, "rows")) DEPOT_TRY_VOID(write_row(page, row, kinds, language));

  page += "</tbody></table><footer>";
  page += language.footer_opening;
  page += title;
  if (const Json* note = find_document_note(company)) {
    const auto value = note->find("value");
    if (value != note->end() && value->is_string())
      page += "<p>" + in_own_direction(value->get_ref<const std::string&>(), language) + "</p>";
  }
  page += "</footer></body></html>";
  return page;
}

}  // namespace depot
