// Printed cells keep their words whole. Every word that pdftotext reads back
// from a printed sheet is a whole word of the page: no header word, code,
// barcode, reference, date or name is cut between two lines of its cell, in
// the orientation each screen prints by default and in the other one. A
// table that even the smallest type cannot fit may cut Latin words, but
// never a code, a date or an Arabic word, and never runs past the page. When
// the screen says which columns hold codes, a code stays whole whatever its
// letters, and a long link in a text breaks inside its cell rather than make
// the type smaller.
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <map>
#include <set>
#include <sstream>

#include "native/native_documents.hpp"

namespace depot::testing {
namespace {

struct WordBox {
  std::string text;  // as the page holds it: logical order, NFKC
  double x_min = 0, x_max = 0;
  double y_min = 0, y_max = 0;
  double page_width = 0;
  int page = 0;  // from 0
};

std::string unescaped(std::string text) {
  const std::pair<std::string_view, std::string_view> entities[] = {
      {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&apos;", "'"}, {"&#39;", "'"}, {"&amp;", "&"}};
  for (const auto& [entity, character] : entities)
    for (auto at = text.find(entity); at != std::string::npos; at = text.find(entity, at + character.size()))
      text.replace(at, entity.size(), character);
  return text;
}

bool is_digit_of_number(UChar32 c) {
  const auto direction = u_charDirection(c);
  return direction == U_EUROPEAN_NUMBER || direction == U_ARABIC_NUMBER;
}

// pdftotext gives a right-to-left word in the order it is drawn, as the
// shaped forms of its letters, with its brackets turned; the digits of a
// number in it are drawn left to right ("زيت-001").
std::string logical_word(const std::string& drawn) {
  icu::UnicodeString word = icu::UnicodeString::fromUTF8(drawn);
  bool right_to_left = false;
  for (int32_t i = 0; i < word.length(); i = word.moveIndex32(i, 1)) {
    const auto direction = u_charDirection(word.char32At(i));
    right_to_left = right_to_left || direction == U_RIGHT_TO_LEFT_ARABIC || direction == U_RIGHT_TO_LEFT;
  }
  if (right_to_left) {
    icu::UnicodeString turned;
    icu::UnicodeString digits;  // a number's digits, in their own order
    for (int32_t i = word.length(); i > 0;) {
      i = word.moveIndex32(i, -1);
      const UChar32 c = word.char32At(i);
      if (is_digit_of_number(c)) {
        digits = icu::UnicodeString(c) + digits;
        continue;
      }
      turned.append(digits);
      digits.remove();
      turned.append(u_charMirror(c));
    }
    word = turned.append(digits);
  }
  std::string text;
  word.toUTF8String(text);
  return nfkc(text);
}

// pdftotext -bbox: a <page width=".."> line, then one <word ...>text</word> a line.
std::vector<WordBox> word_boxes(const fs::path& pdf) {
  std::vector<WordBox> boxes;
  std::istringstream lines(command_output("pdftotext -bbox '" + pdf.string() + "' -"));
  double page_width = 0;
  int page = -1;
  const auto number_after = [](const std::string& line, std::string_view key) {
    const auto at = line.find(key);
    return at == std::string::npos ? 0.0 : std::stod(line.substr(at + key.size()));
  };
  for (std::string line; std::getline(lines, line);) {
    if (line.find("<page ") != std::string::npos) {
      page_width = number_after(line, "width=\"");
      ++page;
    }
    const auto open = line.find('>'), close = line.find("</word>");
    if (line.find("<word ") == std::string::npos || close == std::string::npos || open > close) continue;
    boxes.push_back({logical_word(unescaped(line.substr(open + 1, close - open - 1))), number_after(line, "xMin=\""),
                     number_after(line, "xMax=\""), number_after(line, "yMin=\""), number_after(line, "yMax=\""),
                     page_width, page});
  }
  return boxes;
}

int page_count(const fs::path& pdf) {
  const std::string info = command_output("pdfinfo '" + pdf.string() + "' 2>&1");
  const auto at = info.find("Pages:");
  return at == std::string::npos ? 0 : std::stoi(info.substr(at + 6));
}

std::vector<std::string> words_of(const std::string& text) {
  std::vector<std::string> words;
  std::istringstream in(text);
  for (std::string word; in >> word;) words.push_back(word);
  return words;
}

struct Sheet {
  std::string name;
  const char* language;
  const char* default_orientation;
  Json headers;
  Json rows;
  Json kinds;  // what each column holds, as the screen says
};

// The screens' own headers and figures, with the longest texts they print.
Sheet count_sheet(bool arabic, int rows) {
  Sheet sheet{arabic ? "count-ar" : "count-fr", arabic ? "ar" : "fr", "portrait", Json::array(), Json::array(),
              {"code", "code", "text", "figure", "figure", "figure", "text"}};
  sheet.headers = arabic ? Json{"المرجع / SKU", "الرمز الشريطي", "المنتج", "المخزون المتوقع", "الكمية المعدودة",
                                "الفرق", "ملاحظات"}
                         : Json{"Référence / SKU", "Code-barres", "Produit", "Stock attendu", "Stock compté", "Écart",
                                "Notes"};
  const char* product = arabic ? "مسامير فولاذية مقاومة للصدأ برأس سداسي للاستعمال"
                               : "Vis à tête hexagonale inox A4 filetage complet";
  for (int i = 0; i < rows; ++i) {
    sheet.rows.push_back({"VIS-INOX-M6-" + std::to_string(100 + i), std::to_string(6110000000102 + i), product,
                          "1.234,5", i % 3 == 0 ? "1.230" : "—", i % 3 == 0 ? "-4,5" : "—",
                          i % 4 == 0 ? (arabic ? "علبة تالفة" : "Carton abîmé, recompter") : ""});
  }
  return sheet;
}

Sheet movements_report(bool arabic, int rows) {
  Sheet sheet{arabic ? "movements-ar" : "movements-fr", arabic ? "ar" : "fr", "landscape", Json::array(),
              Json::array(),
              {"date", "date", "code", "text", "text", "text", "figure", "figure", "code", "text", "text"}};
  sheet.headers = arabic ? Json{"التاريخ", "التاريخ / الوقت", "المرجع / SKU", "المنتج", "المستودع", "نوع العملية",
                                "الكمية", "بعد", "مرجع المستند", "المستخدم", "ملاحظات"}
                         : Json{"Date", "Date / heure", "Référence / SKU", "Produit", "Dépôt", "Type d’opération",
                                "Quantité", "Après", "Référence du document", "Opérateur", "Notes"};
  for (int i = 0; i < rows; ++i) {
    char reference[32];
    std::snprintf(reference, sizeof reference, "ENT-2026-%06d", 123 + i);
    sheet.rows.push_back({"14/12/2026", "14/12/2026 10:32", "VIS-INOX-M6-" + std::to_string(100 + i),
                          arabic ? "مسامير فولاذية مقاومة للصدأ برأس سداسي للاستعمال"
                                 : "Vis à tête hexagonale inox A4 filetage complet",
                          arabic ? "المستودع المركزي" : "Dépôt central Casablanca",
                          arabic ? "تحويل صادر" : "Transfert envoyé", "-1.234,5", "12.345,5", reference,
                          arabic ? "كريم بنعلي" : "Karim Benali",
                          arabic ? "تسليم جزئي يجب تأكيده مع المورد"
                                 : "Livraison partielle à confirmer avec le fournisseur"});
  }
  return sheet;
}

Sheet stock_report(bool arabic, int rows) {
  Sheet sheet{arabic ? "report-ar" : "report-fr", arabic ? "ar" : "fr", "landscape", Json::array(), Json::array(),
              {"code", "text", "text", "text", "text", "figure", "figure", "figure", "figure", "figure", "text"}};
  sheet.headers = arabic ? Json{"المرجع / SKU", "الاسم", "الفئة", "المستودع", "الوحدة", "الكمية", "سعر الشراء (درهم)",
                                "الحد الأدنى", "عتبة إعادة الطلب", "قيمة المخزون التقديرية", "تنبيهات المخزون"}
                         : Json{"Référence / SKU", "Nom", "Catégorie", "Dépôt", "Unité", "Quantité",
                                "Prix d’achat (MAD)", "Stock minimum", "Seuil de réapprovisionnement",
                                "Valeur indicative du stock", "Alertes stock"};
  for (int i = 0; i < rows; ++i) {
    sheet.rows.push_back({"VIS-INOX-M6-" + std::to_string(100 + i),
                          arabic ? "مسامير فولاذية مقاومة للصدأ برأس سداسي للاستعمال"
                                 : "Vis à tête hexagonale inox A4 filetage complet",
                          arabic ? "العتاد والتثبيت" : "Quincaillerie et fixations",
                          arabic ? "المستودع المركزي" : "Dépôt central Casablanca", arabic ? "قطعة" : "pièce",
                          "12.345,5", "1.234,56 MAD", "100", "150", "12.345.678,90 MAD",
                          arabic ? "تحت الحد الأدنى" : "Sous minimum"});
  }
  return sheet;
}

Json print_args(const Sheet& sheet, const char* orientation, const fs::path& target) {
  return Json{{"title", sheet.language == std::string("ar") ? "تقرير المخزون" : "Inventaire · INV-2026-000123"},
              {"headers", sheet.headers},
              {"rows", sheet.rows},
              {"details", {"14/12/2026"}},
              {"language", sheet.language},
              {"orientation", orientation},
              {"path", target.string()}};
}

// The words printed on the page: its title, details, headers, cells and
// footer.
std::set<std::string> printed_words(const Json& args) {
  std::set<std::string> words;
  const auto add = [&](const Json& cell) {
    if (cell.is_string())
      for (const std::string& word : words_of(cell.get<std::string>())) words.insert(nfkc(word));
  };
  add(args["title"]);
  for (const Json& detail : args["details"]) add(detail);
  for (const Json& header : args["headers"]) add(header);
  for (const Json& row : args["rows"])
    for (const Json& cell : row) add(cell);
  add(args["language"] == "ar" ? "تم الإنشاء بواسطة Korvel Depot One · 1.0.0 ·"
                               : "Généré avec Korvel Depot One · 1.0.0 ·");
  return words;
}

// The words read back that are no whole word of the page: the pieces of
// words cut between two lines.
std::vector<std::string> pieces_of_words(const std::vector<WordBox>& boxes, const std::set<std::string>& words) {
  std::vector<std::string> pieces;
  for (const WordBox& box : boxes)
    if (!words.contains(box.text)) pieces.push_back(box.text);
  return pieces;
}

std::string listed(const std::vector<std::string>& words) {
  std::string list;
  for (const std::string& word : words) list += " [" + word + "]";
  return list;
}

TEST_F(NativeDocuments, PrintedCellsKeepEveryWordWhole) {
  constexpr int kRows = 60;  // several pages: the header is repeated
  const Sheet sheets[] = {count_sheet(false, kRows),       count_sheet(true, kRows),   movements_report(false, kRows),
                          movements_report(true, kRows), stock_report(false, kRows), stock_report(true, kRows)};
  for (const Sheet& sheet : sheets) {
    const std::string other = sheet.default_orientation == std::string("portrait") ? "landscape" : "portrait";
    for (const std::string& orientation : {std::string(sheet.default_orientation), other}) {
      const std::string name = sheet.name + "-" + orientation;
      const fs::path target = out / (name + ".pdf");
      const Json args = print_args(sheet, orientation.c_str(), target);
      ASSERT_EQ(run_job("pdf", args), "ok") << name;
      const std::vector<WordBox> boxes = word_boxes(target);
      const std::vector<std::string> pieces = pieces_of_words(boxes, printed_words(args));
      EXPECT_TRUE(pieces.empty()) << name << ": words cut in two:" << listed(pieces);
      // Each code, barcode, reference, figure and date is read back, and
      // each page holds words (the smaller type spills no row's last pixels
      // onto a page of their own).
      std::map<std::string, int> read;
      std::vector<int> page_words(static_cast<std::size_t>(page_count(target)));
      for (const WordBox& box : boxes) {
        ++read[box.text];
        if (box.page < static_cast<int>(page_words.size())) ++page_words[static_cast<std::size_t>(box.page)];
      }
      for (std::size_t page = 0; page < page_words.size(); ++page)
        EXPECT_GT(page_words[page], 0) << name << ": page " << page + 1 << " is blank";
      for (const Json& row : args["rows"])
        for (const Json& cell : row)
          if (words_of(cell.get<std::string>()).size() == 1) {
            EXPECT_TRUE(read.contains(cell.get<std::string>())) << name << ": " << cell << " is not read back";
          }
    }
  }
}

// The SKUs users write: accented capitals, signs and Arabic letters between
// hyphens.
const std::vector<std::string> kUnusualSkus = {"CÂB-H07V-K-2,5-003", "VIS-6×25-INOX-A2", "TUBE-Ø12-CU-ÉCROUI",
                                               "زيت-زيتون-001",      "ÉCROU-M8-ZN-NI-É3", "RACC-½-PÉ-32×3,0"};

Sheet with_unusual_skus(Sheet sheet) {
  std::size_t sku_column = 0;
  while (sheet.headers[sku_column].get<std::string>().find("SKU") == std::string::npos) ++sku_column;
  for (std::size_t i = 0; i < sheet.rows.size(); ++i) sheet.rows[i][sku_column] = kUnusualSkus[i % kUnusualSkus.size()];
  return sheet;
}

// As the screens send them: each column's kind said, so every SKU stays on
// one line whatever letters it holds.
TEST_F(NativeDocuments, CodesStayWholeWhateverTheirLetters) {
  constexpr int kRows = 60;
  const Sheet sheets[] = {count_sheet(false, kRows), count_sheet(true, kRows),    movements_report(false, kRows),
                          movements_report(true, kRows), stock_report(false, kRows), stock_report(true, kRows)};
  for (const Sheet& plain : sheets) {
    const Sheet sheet = with_unusual_skus(plain);
    const fs::path target = out / (sheet.name + "-skus.pdf");
    Json args = print_args(sheet, sheet.default_orientation, target);
    args["column_kinds"] = sheet.kinds;
    ASSERT_EQ(run_job("pdf", args), "ok") << sheet.name;
    const std::vector<WordBox> boxes = word_boxes(target);
    std::map<std::string, int> read;
    for (const WordBox& box : boxes) ++read[box.text];
    for (const std::string& sku : kUnusualSkus)
      EXPECT_EQ(read[nfkc(sku)], kRows / static_cast<int>(kUnusualSkus.size())) << sheet.name << ": " << sku;
    const std::vector<std::string> pieces = pieces_of_words(boxes, printed_words(args));
    EXPECT_TRUE(pieces.empty()) << sheet.name << ": words cut in two:" << listed(pieces);
  }
}

// The height of the printed type: the height of a word's box.
double type_height(const std::vector<WordBox>& boxes, const std::string& word) {
  for (const WordBox& box : boxes)
    if (box.text == word) return box.y_max - box.y_min;
  return 0;
}

// A link of 120 characters in one row's note breaks inside its cell, after
// "/", ".", "@" or "-", and the report keeps the type it has without it,
// with no other word cut.
TEST_F(NativeDocuments, ALongLinkInANoteNeitherShrinksTheTypeNorCutsWords) {
  constexpr int kRows = 50;
  const std::string link =
      "https://portail.fournisseurs-atlas-industrie.ma/commandes/2026/bons-de-livraison/BL-2026-000123/suivi.pdf?lot=7&ligne=42";
  for (const bool arabic : {false, true}) {
    const Sheet sheet = movements_report(arabic, kRows);
    std::vector<WordBox> plain, linked;
    for (const bool with_link : {false, true}) {
      Sheet printed = sheet;
      if (with_link) printed.rows[17][10] = link;
      const fs::path target = out / (sheet.name + (with_link ? "-link.pdf" : "-plain.pdf"));
      Json args = print_args(printed, sheet.default_orientation, target);
      args["column_kinds"] = sheet.kinds;
      ASSERT_EQ(run_job("pdf", args), "ok") << sheet.name;
      (with_link ? linked : plain) = word_boxes(target);
      std::string link_read;
      std::vector<std::string> pieces;
      for (const std::string& piece : pieces_of_words(with_link ? linked : plain, printed_words(args))) {
        if (link.find(piece) != std::string::npos && link_read.size() < link.size()) {
          link_read += piece;
          EXPECT_TRUE(link_read.size() == link.size() || std::string_view("/.@-").contains(piece.back()))
              << sheet.name << ": the link breaks after " << piece;
        } else {
          pieces.push_back(piece);
        }
      }
      EXPECT_TRUE(pieces.empty()) << sheet.name << ": words cut in two:" << listed(pieces);
      if (with_link) {
        EXPECT_EQ(link_read, link) << sheet.name << ": the link is not read back in its lines";
      }
    }
    const double height = type_height(plain, "ENT-2026-000123");
    ASSERT_GT(height, 0) << sheet.name;
    EXPECT_NEAR(type_height(linked, "ENT-2026-000123"), height, 0.01) << sheet.name << ": the type changed";
  }
}

// A portrait table of 16 columns whose long Latin words the smallest type
// cannot fit; one whose code is longer than the page is wide.
TEST_F(NativeDocuments, ATableTooWideForTheSmallestTypeStaysOnThePage) {
  constexpr int kRows = 12;
  const std::string arabic = "المستودع المركزي";
  const std::string long_code(400, 'Q');
  for (const bool overfull : {false, true}) {
    const std::string name = overfull ? "overfull" : "crowded";
    Json headers = {"Référence / SKU", "Code-barres", "Date", "Référence du document", "المستودع"};
    while (headers.size() < 16) headers.push_back("Réapprovisionnement");
    Json rows = Json::array();
    for (int i = 0; i < kRows; ++i) {
      char reference[32];
      std::snprintf(reference, sizeof reference, "ENT-2026-%06d", 123 + i);
      Json row = {"VIS-INOX-A4-M6-" + std::to_string(100 + i), std::to_string(6110000000102 + i), "14/12/2026",
                  reference, arabic};
      while (row.size() < headers.size()) row.push_back("Réapprovisionnement");
      if (overfull && i == 0) row[0] = long_code;
      rows.push_back(row);
    }
    const fs::path target = out / (name + ".pdf");
    ASSERT_EQ(run_job("pdf", page_args({{"headers", headers}, {"rows", rows}, {"path", target.string()}})), "ok")
        << name;
    const std::vector<WordBox> boxes = word_boxes(target);
    ASSERT_FALSE(boxes.empty()) << name;
    constexpr double kMarginPoints = 12 * 72 / 25.4;
    std::map<std::string, int> read;
    std::size_t long_code_letters = 0;
    for (const WordBox& box : boxes) {
      EXPECT_GE(box.x_min, kMarginPoints - 1) << name << ": " << box.text << " is past the margin";
      EXPECT_LE(box.x_max, box.page_width - kMarginPoints + 1) << name << ": " << box.text << " is past the margin";
      ++read[box.text];
      if (box.text.find_first_not_of('Q') == std::string::npos) long_code_letters += box.text.size();
    }
    for (std::size_t i = overfull ? 1 : 0; i < rows.size(); ++i)
      for (std::size_t column = 0; column < 4; ++column)
        EXPECT_EQ(read[rows[i][column].get<std::string>()], column == 2 ? kRows : 1)
            << name << ": " << rows[i][column] << " is not one word";
    // "Date", in a column of dates, is read once for each page's table.
    const int tables = read["Date"];
    EXPECT_GE(tables, 1) << name;
    for (const std::string& word : words_of(arabic))
      EXPECT_EQ(read[word], kRows + (word == "المستودع" ? tables : 0)) << name << ": " << word;
    if (overfull) {
      EXPECT_EQ(long_code_letters, long_code.size()) << name << ": the long code is not all printed";
    }
  }
}


// A code of `length` digits, different for each row.
std::string digit_code(std::size_t length, int row) {
  std::string code = std::to_string(6110000000 + row);
  for (std::size_t i = code.size(); i < length; ++i) code += static_cast<char>('0' + (row * 7 + i * 3) % 10);
  return code;
}

// The first box on the first page whose text is `word`.
const WordBox* first_box(const std::vector<WordBox>& boxes, const std::string& word) {
  for (const WordBox& box : boxes)
    if (box.page == 0 && box.text == word) return &box;
  return nullptr;
}

// Codes longer than a portrait page can hold beside the other columns: the
// barcodes of 160 and 200 characters the catalogue takes, in two rows; and a
// 64-character SKU beside a 64-character barcode in every row. The codes
// break inside their own cells, after "-" first; every header word, product
// word and other word is read back whole, in the type the sheet has without
// the long codes, and the count column is wide enough for its header's
// longest word.
TEST_F(NativeDocuments, LongCodesBreakInTheirCellsAndLeaveTheOtherColumnsTheirWords) {
  constexpr int kRows = 60;
  const std::string sku64 = "VIS-INOX-A4-M6X25-TETE-HEXAGONALE-FILETAGE-COMPLET-LOT-2026-";
  struct Case {
    std::string name;
    std::map<int, std::string> skus, barcodes;  // row -> its long code
  };
  std::vector<Case> cases = {{"long-barcodes", {}, {{5, digit_code(160, 5)}, {41, digit_code(200, 41)}}},
                             {"sku-64-barcode-64", {}, {}}};
  for (int row = 0; row < kRows; ++row) {
    cases[1].skus[row] = sku64 + std::to_string(1000 + row);
    cases[1].barcodes[row] = digit_code(64, row);
  }
  for (const bool arabic : {false, true}) {
    const Sheet plain = count_sheet(arabic, kRows);
    const fs::path plain_target = out / (plain.name + "-plain-codes.pdf");
    Json plain_args = print_args(plain, "portrait", plain_target);
    plain_args["column_kinds"] = plain.kinds;
    ASSERT_EQ(run_job("pdf", plain_args), "ok") << plain.name;
    const std::string product_word = arabic ? "فولاذية" : "hexagonale";
    const double plain_type = type_height(word_boxes(plain_target), product_word);
    ASSERT_GT(plain_type, 0) << plain.name;
    for (const Case& c : cases) {
      const std::string name = plain.name + "-" + c.name;
      Sheet sheet = plain;
      for (const auto& [row, sku] : c.skus) sheet.rows[row][0] = sku;
      for (const auto& [row, barcode] : c.barcodes) sheet.rows[row][1] = barcode;
      const fs::path target = out / (name + ".pdf");
      Json args = print_args(sheet, "portrait", target);
      args["column_kinds"] = sheet.kinds;
      ASSERT_EQ(run_job("pdf", args), "ok") << name;
      const std::vector<WordBox> boxes = word_boxes(target);

      // Pieces of the long codes are read in their order; any other piece is
      // a word cut in two.
      std::set<std::string> long_codes;
      for (const auto& [row, sku] : c.skus) long_codes.insert(sku);
      for (const auto& [row, barcode] : c.barcodes) long_codes.insert(barcode);
      std::map<std::string, std::string> code_read;  // code -> its pieces read so far
      std::vector<std::string> pieces;
      for (const std::string& piece : pieces_of_words(boxes, printed_words(args))) {
        const auto code = std::ranges::find_if(long_codes, [&](const std::string& long_code) {
          const std::string& read = code_read[long_code];
          return read.size() < long_code.size() && long_code.compare(read.size(), piece.size(), piece) == 0;
        });
        if (code == long_codes.end()) {
          pieces.push_back(piece);
          continue;
        }
        std::string& read = code_read[*code];
        read += piece;
        // A SKU breaks after its hyphens: its pieces are longer than the
        // column is narrow.
        if (read.size() < code->size() && code->find('-') != std::string::npos) {
          EXPECT_EQ(piece.back(), '-') << name << ": " << *code << " breaks after " << piece;
        }
      }
      EXPECT_TRUE(pieces.empty()) << name << ": words cut in two:" << listed(pieces);
      std::map<std::string, int> read;
      for (const WordBox& box : boxes) ++read[box.text];
      for (const std::string& code : long_codes)
        EXPECT_TRUE(read.contains(code) || code_read[code] == code) << name << ": " << code << " is not all printed";
      for (const std::string& word : words_of(sheet.rows[0][2].get<std::string>()))
        EXPECT_GE(read[nfkc(word)], kRows) << name << ": " << word;
      // The codes that fit stay whole.
      for (const Json& row : sheet.rows)
        for (const Json& code : {row[0], row[1]})
          if (!long_codes.contains(code.get<std::string>())) {
            EXPECT_EQ(read[code.get<std::string>()], 1) << name << ": " << code << " is not whole";
          }
      EXPECT_NEAR(type_height(boxes, product_word), plain_type, 0.01) << name << ": the type changed";

      // The count column holds its header's longest word between its
      // neighbours' headers.
      const WordBox* counted = first_box(boxes, arabic ? "المعدودة" : "compté");
      const WordBox* before = first_box(boxes, arabic ? "المتوقع" : "attendu");
      const WordBox* after = first_box(boxes, arabic ? "الفرق" : "Écart");
      ASSERT_TRUE(counted && before && after) << name << ": a header word of the count column is missing";
      if (arabic) {
        EXPECT_LT(counted->x_max, before->x_min) << name << ": the count column is narrower than its header";
        EXPECT_GT(counted->x_min, after->x_max) << name << ": the count column is narrower than its header";
      } else {
        EXPECT_GT(counted->x_min, before->x_max) << name << ": the count column is narrower than its header";
        EXPECT_LT(counted->x_max, after->x_min) << name << ": the count column is narrower than its header";
      }
    }
  }
}

}  // namespace
}  // namespace depot::testing
