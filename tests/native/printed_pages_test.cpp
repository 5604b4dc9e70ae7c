// Long documents as they come out of the document window, read back page by
// page: the table header at the top of every page that holds rows, no row cut
// in two (only a row taller than a page may be), and the page's margins in
// both orientations, for the PDF and for the print dialog.
#include <algorithm>
#include <cstring>
#include <map>
#include <sstream>
#include <vector>

#include "native/native_documents.hpp"

namespace depot::testing {
namespace {

// Ink box margins of one page, in millimetres.
struct Margins {
  double top = 0, right = 0, bottom = 0, left = 0;
};

// One printed page as the poppler tools read it back.
struct PrintedPage {
  std::vector<std::string> lines;        // pdftotext -layout, NFKC, no bidi controls
  std::map<std::string, double> marks;   // marker word -> its top, in points
  Margins ink;
};

// pdftotext wraps right-to-left runs in embedding and mark characters.
std::string without_bidi_controls(std::string text) {
  for (const char* control : {"\u200e", "\u200f", "\u202a", "\u202b", "\u202c", "\u202d", "\u202e", "\u2066",
                              "\u2067", "\u2068", "\u2069"})
    for (auto at = text.find(control); at != std::string::npos; at = text.find(control, at))
      text.erase(at, std::strlen(control));
  return text;
}

// Marker words of the rows: D (first cell) or F (end of the last cell) and
// the row's number.
std::string marker(char kind, int row) {
  char text[8];
  std::snprintf(text, sizeof text, "%c%04d", kind, row);
  return text;
}

bool is_marker(std::string_view word) {
  return word.size() == 5 && (word[0] == 'D' || word[0] == 'F') &&
         std::ranges::all_of(word.substr(1), [](char c) { return c >= '0' && c <= '9'; });
}

// The non-white box of each page rendered at 72 dots per inch, in grey.
std::vector<Margins> ink_margins(const fs::path& pdf, const fs::path& scratch) {
  fs::create_directories(scratch);
  command_output("pdftoppm -r 72 -gray '" + pdf.string() + "' '" + (scratch / "page").string() + "'");
  std::vector<fs::path> images;
  for (const auto& entry : fs::directory_iterator(scratch)) images.push_back(entry.path());
  std::sort(images.begin(), images.end());
  std::vector<Margins> margins;
  constexpr double kMillimetresPerDot = 25.4 / 72;
  for (const fs::path& image : images) {
    std::ifstream in(image, std::ios::binary);
    std::string magic;
    int width = 0, height = 0, maximum = 0;
    in >> magic >> width >> height >> maximum;
    in.get();
    std::string pixels(static_cast<std::size_t>(width) * height, '\0');
    in.read(pixels.data(), static_cast<std::streamsize>(pixels.size()));
    int top = height, bottom = -1, left = width, right = -1;
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x)
        if (static_cast<unsigned char>(pixels[static_cast<std::size_t>(y) * width + x]) < 240) {
          top = std::min(top, y), bottom = std::max(bottom, y);
          left = std::min(left, x), right = std::max(right, x);
        }
    margins.push_back({top * kMillimetresPerDot, (width - 1 - right) * kMillimetresPerDot,
                       (height - 1 - bottom) * kMillimetresPerDot, left * kMillimetresPerDot});
  }
  return margins;
}

std::vector<PrintedPage> read_pages(const fs::path& pdf) {
  std::vector<PrintedPage> pages;
  // Pages of the text end with a form feed.
  std::istringstream text(without_bidi_controls(nfkc(command_output("pdftotext -layout '" + pdf.string() + "' -"))));
  std::string page_text;
  while (std::getline(text, page_text, '\f')) {
    if (text.eof() && page_text.empty()) break;
    PrintedPage page;
    std::istringstream lines(page_text);
    for (std::string line; std::getline(lines, line);) page.lines.push_back(line);
    pages.push_back(std::move(page));
  }
  // Word boxes, one a line: <page ...> then <word xMin=".." yMin=".." ...>text</word>.
  std::istringstream boxes(command_output("pdftotext -bbox '" + pdf.string() + "' -"));
  int page = -1;
  for (std::string line; std::getline(boxes, line);) {
    if (line.find("<page ") != std::string::npos) ++page;
    const auto y = line.find("yMin=\""), text = line.find('>'), end = line.find("</word>");
    if (page < 0 || page >= static_cast<int>(pages.size()) || y == std::string::npos || end == std::string::npos ||
        text > end)
      continue;
    const std::string word = line.substr(text + 1, end - text - 1);
    if (is_marker(word)) pages[static_cast<std::size_t>(page)].marks[word] = std::stod(line.substr(y + 6));
  }
  const auto margins = ink_margins(pdf, pdf.parent_path() / (pdf.stem().string() + "-pages"));
  EXPECT_EQ(margins.size(), pages.size()) << pdf;
  for (std::size_t i = 0; i < std::min(margins.size(), pages.size()); ++i) pages[i].ink = margins[i];
  return pages;
}

constexpr int kRows = 200;
constexpr int kTallRow = 100;  // its third cell alone is taller than a page

struct Language {
  const char* code;
  const char* title;
  std::vector<std::string> headers;
  std::string product;  // 47 letters
  std::string warehouse;
  std::string note;
};

const Language kFrench{"fr",
                       "Etat du stock",
                       {"Code", "Article", "Dépôt", "Quantité", "Notes"},
                       "Vis à tête hexagonale inox A4 filetage complet",
                       "Dépôt central",
                       "Livraison partielle à confirmer avec le fournisseur"};
const Language kArabic{"ar",
                       "تقرير المخزون",
                       {"الرمز", "المنتج", "المستودع", "الكمية", "ملاحظات"},
                       "مسامير فولاذية مقاومة للصدأ برأس سداسي للاستعمال",
                       "المستودع المركزي",
                       "تسليم جزئي يجب تأكيده مع المورد قبل نهاية الشهر"};

// A 200-row page whose rows are one to four lines high; each row begins with
// its D marker and its last cell ends with its F marker, at the row's foot.
Json long_page(const Language& language, const char* orientation) {
  Json rows = Json::array();
  for (int i = 0; i < kRows; ++i) {
    std::string note;
    for (int n = 0; n <= i % 4; ++n) note += language.note + " ";
    std::string warehouse = language.warehouse;
    if (i == kTallRow) {
      warehouse.clear();
      while (warehouse.size() < 1900) warehouse += "palette ";
    }
    rows.push_back({marker('D', i), language.product, warehouse, std::to_string(i * 12) + ",000",
                    note + marker('F', i)});
  }
  return Json{{"title", language.title}, {"headers", language.headers}, {"rows", rows},
              {"details", {"Période : 2025-01-01 — 2025-12-31"}}, {"language", language.code},
              {"orientation", orientation}};
}

std::optional<std::size_t> page_of(const std::vector<PrintedPage>& pages, const std::string& mark) {
  for (std::size_t i = 0; i < pages.size(); ++i)
    if (pages[i].marks.contains(mark)) return i;
  return std::nullopt;
}

bool holds_header_row(const PrintedPage& page, const std::vector<std::string>& headers) {
  return std::ranges::any_of(page.lines, [&](const std::string& line) {
    return std::ranges::all_of(headers,
                               [&](const std::string& header) { return line.find(header) != std::string::npos; });
  });
}

constexpr double kPointsToMillimetres = 25.4 / 72;

// The promises of the printed page, checked on what was printed.
void expect_laid_out_page_by_page(const std::vector<PrintedPage>& pages, const Language& language,
                                  const std::string& name) {
  ASSERT_GT(pages.size(), 4u) << name;
  std::vector<int> first_row(pages.size(), kRows);  // the first row that begins on each page
  for (int row = 0; row < kRows; ++row) {
    const auto begins = page_of(pages, marker('D', row));
    const auto ends = page_of(pages, marker('F', row));
    ASSERT_TRUE(begins && ends) << name << ": row " << row << " is missing";
    if (row != kTallRow) {
      EXPECT_EQ(*begins, *ends) << name << ": row " << row << " is cut in two";
    }
    first_row[*begins] = std::min(first_row[*begins], row);
  }
  const std::size_t tall_page = *page_of(pages, marker('D', kTallRow));
  for (std::size_t i = 0; i < pages.size(); ++i) {
    const PrintedPage& page = pages[i];
    const std::string where = name + ", page " + std::to_string(i + 1);
    if (first_row[i] < kRows) {
      EXPECT_TRUE(holds_header_row(page, language.headers)) << where << ": no table header";
    }
    EXPECT_NEAR(page.ink.left, 12, 1) << where;
    EXPECT_NEAR(page.ink.right, 12, 1) << where;
    if (i > 0) {
      EXPECT_NEAR(page.ink.top, 14, 1) << where;
    }
    EXPECT_GE(page.ink.bottom, 15) << where;
    // A page ends where the next row would not fit: the row taller than a
    // page fills its first page to the margin; any other page is short of it
    // by less than the height of the next page's first row.
    if (i == tall_page) {
      EXPECT_NEAR(page.ink.bottom, 16, 1) << where;
    }
    const int next = i + 1 < pages.size() ? first_row[i + 1] : kRows;
    if (i == tall_page || first_row[i] == kRows || next + 1 >= kRows) continue;
    const auto& marks = pages[i + 1].marks;
    if (!marks.contains(marker('D', next + 1))) continue;
    const double next_row_height =
        (marks.at(marker('D', next + 1)) - marks.at(marker('D', next))) * kPointsToMillimetres;
    EXPECT_LT(page.ink.bottom - 16, next_row_height + 1) << where << ": the page could hold row " << next;
  }
  const auto& last = pages.back().lines;
  EXPECT_TRUE(std::ranges::any_of(last, [](const std::string& line) {
    return line.find("Korvel Depot One") != std::string::npos && line.find("1.0.0") != std::string::npos;
  })) << name << ": the footer is not on the last page";
}

TEST_F(NativeDocuments, LongDocumentsArePrintedPageByPage) {
  struct Case {
    const Language& language;
    const char* orientation;
    bool through_dialog;
  };
  const Case cases[] = {
      {kFrench, "portrait", false}, {kFrench, "landscape", false}, {kArabic, "portrait", false},
      {kArabic, "landscape", false}, {kFrench, "landscape", true},
  };
  for (const Case& c : cases) {
    const std::string name = std::string(c.language.code) + "-" + c.orientation + (c.through_dialog ? "-dialog" : "-pdf");
    const fs::path target = out / (name + ".pdf");
    Json args = long_page(c.language, c.orientation);
    if (c.through_dialog) {
      ASSERT_TRUE(print_through_dialog(args, target)) << name << ": nothing was printed";
    } else {
      args["path"] = target.string();
      ASSERT_EQ(run_job("pdf", args), "ok") << name;
    }
    expect_laid_out_page_by_page(read_pages(target), c.language, name);
    EXPECT_LE(fs::file_size(target), 600'000u) << name;
  }
}

// The footer after the last row: below it when it fits, else at the top of
// a page of its own; never cut, and no page left blank. The row counts put
// the end of the footer just above the foot of the second page, and just
// past it.
TEST_F(NativeDocuments, TheFooterStaysWholeAfterTheLastRow) {
  set_company({{"company", "Atlas"},
               {"ice", "001525879000062"},
               {"address", "12, rue des Orangers"},
               {"phone", "+212 522 00 00 00"},
               {"email", "contact@atlas.ma"},
               {"document_note", "Ligne une de la note.\nLigne deux de la note.\nLigne trois."}});
  for (const int count : {48, 49, 50}) {
    Json rows = Json::array();
    for (int i = 0; i < count; ++i) rows.push_back({marker('D', i), kFrench.product, std::to_string(i)});
    const fs::path target = out / ("footer-" + std::to_string(count) + ".pdf");
    ASSERT_EQ(run_job("pdf", page_args({{"headers", {"Code", "Article", "Qté"}}, {"rows", rows},
                                        {"path", target.string()}})),
              "ok")
        << count;
    const std::vector<PrintedPage> pages = read_pages(target);
    ASSERT_FALSE(pages.empty()) << count;
    for (std::size_t i = 0; i < pages.size(); ++i)
      EXPECT_TRUE(std::ranges::any_of(pages[i].lines, [](const std::string& line) { return !line.empty(); }))
          << count << " rows: page " << i + 1 << " is blank";
    const auto& last = pages.back().lines;
    for (const char* footer : {"Korvel Depot One", "Ligne une de la note.", "Ligne trois."})
      EXPECT_TRUE(std::ranges::any_of(last, [&](const std::string& line) { return line.find(footer) != std::string::npos; }))
          << count << " rows: " << footer << " is not on the last page";
    const auto last_row = page_of(pages, marker('D', count - 1));
    EXPECT_TRUE(last_row && *last_row + 2 >= pages.size()) << count << " rows: the last row is not before the footer";
  }
}

}  // namespace
}  // namespace depot::testing
