/*
 * Tests render_print_document, which turns a JSON argument object into a whole HTML page or
 * returns an error code as text. The required keys are title, headers, rows and details; language,
 * orientation, column_kinds, company and the show_* flags are optional. Each test starts from
 * minimal_args and merges in only what it checks through with. error_of and page_of each call the
 * renderer once and return either the error or the page. Most checks look for substrings of the
 * page, while the last test compares two whole pages with golden files stored beside this source.
 * The cases cover input limits, orientation, language, escaping, cell classes for line breaking
 * and direction, column widths, the letterhead and the footer.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "document_output/file_text.hpp"
#include "document_output/print_page.hpp"

namespace depot {
namespace {

// A 1x1 PNG, enough for the logo check.
constexpr const char* kLogo =
    "data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNk+M9QDwADhgGAWjR9awAAAABJRU5ErkJggg==";

// The smallest argument object the renderer accepts: one header and no rows or details. Every test
// builds on it, so a failure points at the key that test changed.
Json minimal_args() {
  return {{"title", "Stock"}, {"headers", {"SKU"}}, {"rows", Json::array()}, {"details", Json::array()}};
}

// args is taken by value, so the caller's object is left untouched. Each top-level key in changes
// replaces the one in args, which lets a case swap one field for a wrong type or a null.
Json with(Json args, const Json& changes) {
  args.update(changes);
  return args;
}

// Keeps the rows in the order given and does not merge duplicate keys. That is what lets the
// letterhead tests check that the first row of each key is the one used.
Json company_rows(std::initializer_list<std::pair<const char*, Json>> rows) {
  Json company = Json::array();
  for (const auto& [key, value] : rows) company.push_back({{"key", key}, {"value", value}});
  return company;
}

// Returns an empty string when a page was produced. A case that should fail but passes therefore
// shows up as a mismatch against the empty string.
std::string error_of(const Json& args) {
  auto page = render_print_document(args);
  return page ? std::string() : page.error();
}

// On failure it records the error in the test output and returns an empty page instead of
// throwing. Every later substring check on that page then fails as well, and the test keeps
// running.
std::string page_of(const Json& args) {
  auto page = render_print_document(args);
  EXPECT_TRUE(page.has_value()) << (page ? "" : page.error());
  return page.value_or("");
}

bool contains(const std::string& page, const std::string& piece) { return page.find(piece) != std::string::npos; }

// The golden folder is found from this source file's directory through __FILE__, not from the
// working directory. The test therefore depends on the source path recorded at build time.
std::string golden(const char* name) {
  return testing::file_text(std::filesystem::path(__FILE__).parent_path() / "golden" / name);
}

TEST(PrintPage, RefusesBadArgumentsWithTheirCode) {
  struct Case {
    const char* name;
    Json args;
    const char* code;
  };
  const Json base = minimal_args();
  // The key is erased rather than set to null, so this case checks an absent key while "title
  // missing" checks a key that holds null.
  Json no_headers = base;
  no_headers.erase("headers");
  // Counts just outside a bound give PRINT_LIMIT: 0 or 41 headers, 2001 rows, 41 details. Wrong
  // types, texts over 2000 bytes, rows of the wrong length and malformed column_kinds give
  // INVALID_INPUT. column_kinds must hold exactly one known lowercase kind name per header.
  const Case cases[] = {
      {"arguments not an object", Json::array(), "INVALID_INPUT"},
      {"title missing", with(base, {{"title", nullptr}}), "INVALID_INPUT"},
      {"title a number", with(base, {{"title", 5}}), "INVALID_INPUT"},
      {"title of two blanks", with(base, {{"title", "  "}}), "INVALID_INPUT"},
      {"title of 2001 bytes", with(base, {{"title", std::string(2001, 't')}}), "INVALID_INPUT"},
      {"headers missing", no_headers, "INVALID_INPUT"},
      {"rows an object", with(base, {{"rows", Json::object()}}), "INVALID_INPUT"},
      {"details missing", with(base, {{"details", nullptr}}), "INVALID_INPUT"},
      {"no header", with(base, {{"headers", Json::array()}}), "PRINT_LIMIT"},
      {"41 headers", with(base, {{"headers", Json(std::vector<std::string>(41, "h"))}}), "PRINT_LIMIT"},
      {"2001 rows", with(base, {{"rows", Json(std::vector<Json>(2001, Json::array({1})))}}), "PRINT_LIMIT"},
      {"41 details", with(base, {{"details", Json(std::vector<std::string>(41, "d"))}}), "PRINT_LIMIT"},
      {"a boolean header", with(base, {{"headers", Json::parse("[true]")}}), "INVALID_INPUT"},
      {"a detail that is an object", with(base, {{"details", Json::parse("[{}]")}}), "INVALID_INPUT"},
      {"a row one cell short", with(base, {{"headers", {"a", "b"}}, {"rows", Json::parse("[[1]]")}}), "INVALID_INPUT"},
      {"a row that is not an array", with(base, {{"rows", Json::parse(R"(["x"])")}}), "INVALID_INPUT"},
      {"a cell of 2001 bytes", with(base, {{"rows", Json::array({Json::array({std::string(2001, 'c')})})}}), "INVALID_INPUT"},
      {"an array cell", with(base, {{"rows", Json::parse("[[[]]]")}}), "INVALID_INPUT"},
      {"column kinds not an array", with(base, {{"column_kinds", "code"}}), "INVALID_INPUT"},
      {"a kind for each of two columns", with(base, {{"column_kinds", {"code", "text"}}}), "INVALID_INPUT"},
      {"no kind for the one column", with(base, {{"column_kinds", Json::array()}}), "INVALID_INPUT"},
      {"an unknown column kind", with(base, {{"column_kinds", {"Code"}}}), "INVALID_INPUT"},
      {"a column kind that is no text", with(base, {{"column_kinds", {nullptr}}}), "INVALID_INPUT"},
  };
  // The case name is printed with a mismatch because all these cases share the same few expected
  // codes.
  for (const Case& c : cases) {
    EXPECT_EQ(error_of(c.args), c.code) << c.name;
  }
}

// Every value sits exactly on its bound: a 2000-byte title, 40 headers, 2000 rows of 40 numeric
// cells (80,000 cells) and 40 details. Together with the test above, this fixes each limit at its
// edge.
TEST(PrintPage, AcceptsTheLimits) {
  const Json args = with(minimal_args(), {{"title", std::string(2000, 't')},
                                          {"headers", Json(std::vector<std::string>(40, "h"))},
                                          {"rows", Json(std::vector<Json>(2000, Json(std::vector<int>(40, 7))))},
                                          {"details", Json(std::vector<std::string>(40, "d"))}});
  EXPECT_TRUE(render_print_document(args).has_value());
}

// Without an orientation, the header count decides it: 8 headers give portrait and 9 give
// landscape. An exact "portrait" or "landscape" wins even with 30 headers, while "Landscape" is
// ignored and the count decides. Language matching is case-sensitive: only "ar" gives an Arabic
// right-to-left page, and "AR" falls back to French left to right.
TEST(PrintPage, OrientationAndLanguage) {
  struct Case {
    Json changes;
    std::string page_rule;
    std::string html_element;
  };
  const auto headers = [](std::size_t n) { return Json(std::vector<std::string>(n, "h")); };
  const Case cases[] = {
      {{{"headers", headers(8)}}, "@page{size:A4 portrait;", "<html lang=\"fr\" dir=\"ltr\">"},
      {{{"headers", headers(9)}}, "@page{size:A4 landscape;", "<html lang=\"fr\" dir=\"ltr\">"},
      {{{"headers", headers(30)}, {"orientation", "portrait"}}, "@page{size:A4 portrait;", "lang=\"fr\""},
      {{{"orientation", "landscape"}}, "@page{size:A4 landscape;", "lang=\"fr\""},
      {{{"orientation", "Landscape"}}, "@page{size:A4 portrait;", "lang=\"fr\""},
      {{{"language", "AR"}}, "@page{size:A4 portrait;", "<html lang=\"fr\" dir=\"ltr\">"},
      {{{"language", "ar"}}, "@page{size:A4 portrait;", "<html lang=\"ar\" dir=\"rtl\">"},
  };
  for (const Case& c : cases) {
    const std::string page = page_of(with(minimal_args(), c.changes));
    // Checking for the newline after <style> requires the @page rule to be the very first rule of
    // the style sheet.
    EXPECT_TRUE(contains(page, "<style>\n" + c.page_rule)) << c.changes.dump();
    EXPECT_TRUE(contains(page, c.html_element)) << c.changes.dump();
  }
}

// The title is written three times, in <title>, in <h1> and in the footer after the version, and
// each copy must be escaped the same way.
TEST(PrintPage, EscapesTheTitleEverywhereItAppears) {
  const std::string page = page_of(with(minimal_args(), {{"title", "A&B <x>"}}));
  EXPECT_TRUE(contains(page, "<title>A&amp;B &lt;x&gt;</title>"));
  EXPECT_TRUE(contains(page, "<h1>A&amp;B &lt;x&gt;</h1>"));
  EXPECT_TRUE(contains(page, "1.0.0 · A&amp;B &lt;x&gt;</footer>"));
  EXPECT_FALSE(contains(page, "<x>"));
}

// The same markup text is put into every text field at once: details, headers, a cell and each
// company key. Finding neither the opening tag nor the quoted argument also shows that single
// quotes are escaped.
TEST(PrintPage, NoTextReachesThePageUnescaped) {
  const std::string attack = "<script>alert('x')</script>";
  const Json args = with(minimal_args(), {{"details", {attack}},
                                          {"headers", {attack}},
                                          {"rows", {{attack}}},
                                          {"company", company_rows({{"company", attack},
                                                                    {"trade_name", attack},
                                                                    {"ice", attack},
                                                                    {"address", attack},
                                                                    {"city", attack},
                                                                    {"phone", attack},
                                                                    {"email", attack},
                                                                    {"document_note", attack}})}});
  const std::string page = page_of(args);
  EXPECT_FALSE(contains(page, "<script"));
  EXPECT_FALSE(contains(page, "'x'"));
}

// One row with five kinds of cell. A comma decimal and the integer 3 are numeric and isolated left
// to right. An Arabic word is marked joined without isolation. A null gives an empty text cell.
// Latin text with angle brackets is escaped and isolated left to right on this French page.
TEST(PrintPage, CellClassesAndIsolation) {
  const Json args = with(minimal_args(), {{"headers", {"a", "b", "c", "d", "e"}},
                                          {"rows", Json::parse(R"([["-12,5", "منتج", null, 3, "Vis <M6>"]])")}});
  const std::string page = page_of(args);
  EXPECT_TRUE(contains(page,
                       "<tr><td class=\"numeric whole\"><bdi dir=\"ltr\">-12,5</bdi></td>"
                       "<td class=\"text joined\">منتج</td>"
                       "<td class=\"text\"></td>"
                       "<td class=\"numeric whole\"><bdi dir=\"ltr\">3</bdi></td>"
                       "<td class=\"text\"><bdi dir=\"ltr\">Vis &lt;M6&gt;</bdi></td></tr>"))
      << page;
}

// Codes, numbers and dates stay on one line ("whole"); words whose letters
// join are marked ("joined") in the cells and in the header.
TEST(PrintPage, CellsSayHowTheirLinesMayBreak) {
  struct Case {
    Json cell;
    std::string opening;
  };
  // Without column_kinds the class comes from the string itself. Barcodes, dates, amounts with a
  // currency and a leading left-to-right mark count as numeric and whole. Uppercase hyphenated
  // codes are text and whole. Any Arabic letter, even after a Latin word, gives joined. An empty
  // string is plain text.
  const Case cases[] = {
      {"6110000000102", "<td class=\"numeric whole\">"},
      {"ENT-2026-000123", "<td class=\"text whole\">"},
      {"VIS-INOX-M6-040", "<td class=\"text whole\">"},
      {"14/12/2026", "<td class=\"numeric whole\">"},
      {"14 déc. 2026, 10:32", "<td class=\"numeric whole\">"},
      {"12.345.678,90 MAD", "<td class=\"numeric whole\">"},
      {"\u200e-1.234,5", "<td class=\"numeric whole\">"},
      {1.5, "<td class=\"numeric whole\">"},
      // A text that only starts like a number breaks between its words.
      {"3 cartons abîmés à retourner au fournisseur", "<td class=\"numeric\">"},
      {"Vis M6-40 inox", "<td class=\"text\">"},
      {"Dépôt central", "<td class=\"text\">"},
      {"المستودع المركزي", "<td class=\"text joined\">"},
      {"Vis مسامير", "<td class=\"text joined\">"},
      {"", "<td class=\"text\">"},
  };
  for (const Case& c : cases) {
    // A one-cell row under the single header from minimal_args, so the first body cell is the one
    // being classified.
    const std::string page = page_of(with(minimal_args(), {{"rows", Json::array({Json::array({c.cell})})}}));
    EXPECT_TRUE(contains(page, "<tbody><tr>" + c.opening)) << c.cell.dump() << "\n" << page;
  }
  // Headers follow the same rule for Arabic, which gets the joined class. A French header and the
  // number 7 get no class at all, and the number is written as text.
  const std::string page = page_of(with(minimal_args(), {{"headers", {"Référence / SKU", "المستودع", 7}},
                                                         {"rows", Json::array()}}));
  EXPECT_TRUE(contains(page, "<thead><tr><th>Référence / SKU</th><th class=\"joined\">المستودع</th><th>7</th></tr>"))
      << page;
}

// A screen that says what each column holds decides how its cells break and
// align, whatever letters or signs they hold: codes, references and dates
// stay on one line at the start of the cell, figures on one line at its end,
// and text breaks between its words even when it starts with a digit.
TEST(PrintPage, ColumnKindsDecideHowCellsBreakAndAlign) {
  struct Case {
    const char* kind;
    Json cell;
    std::string opening;
  };
  // A kind overrides the guess from the text. code and date make any string text and whole, even
  // pure digits or Arabic. figure makes any string numeric and whole, even a lone dash. text makes
  // "12" or a code plain text but still marks Arabic joined. A null code cell stays plain text,
  // and the JSON number 3 under text is still numeric and whole.
  const Case cases[] = {
      {"code", "CÂB-H07V-K-2,5-003", "<td class=\"text whole\">"},
      {"code", "VIS-6×25-INOX-A2", "<td class=\"text whole\">"},
      {"code", "TUBE-Ø12-CU", "<td class=\"text whole\">"},
      {"code", "زيت-زيتون-001", "<td class=\"text whole\">"},
      {"code", "6110000000102", "<td class=\"text whole\">"},
      {"code", nullptr, "<td class=\"text\">"},
      {"date", "14 déc. 2026, 10:32", "<td class=\"text whole\">"},
      {"date", "١٤‏/١٢‏/٢٠٢٦", "<td class=\"text whole\">"},
      {"figure", "-1.234,5", "<td class=\"numeric whole\">"},
      {"figure", "—", "<td class=\"numeric whole\">"},
      {"figure", "12.345.678,90 MAD", "<td class=\"numeric whole\">"},
      {"text", "100 vis inox tête fraisée M6", "<td class=\"text\">"},
      {"text", "12", "<td class=\"text\">"},
      {"text", "ENT-2026-000123", "<td class=\"text\">"},
      {"text", "المستودع المركزي", "<td class=\"text joined\">"},
      {"text", 3, "<td class=\"numeric whole\">"},
  };
  for (const Case& c : cases) {
    // One kind is given for the one header, which matches the rule that column_kinds must have one
    // entry per column.
    const std::string page = page_of(
        with(minimal_args(), {{"column_kinds", {c.kind}}, {"rows", Json::array({Json::array({c.cell})})}}));
    EXPECT_TRUE(contains(page, "<tbody><tr>" + c.opening)) << c.kind << " " << c.cell.dump() << "\n" << page;
  }
}

// A run of text without a space longer than any word (a link, an e-mail
// address) may break inside its cell, after "/", ".", "@" or "-" first, so
// it never widens its column; codes kept whole and shorter runs are written
// as they are.
TEST(PrintPage, LongRunsWithoutSpacesMayBreakInsideTheirCell) {
  struct Case {
    const char* language;
    const char* kind;
    std::string cell;
    std::string content;
  };
  const Case cases[] = {
      {"fr", "text", "https://fournisseurs.atlas-industrie.ma/bons",
       "<bdi dir=\"ltr\"><span class=\"breakable\">https://<wbr>fournisseurs.<wbr>atlas-<wbr>industrie.<wbr>ma/<wbr>"
       "bons</span></bdi>"},
      {"fr", "text", "Écrire à commandes.atlas@fournisseur-maroc.ma",
       "Écrire à <span class=\"breakable\">commandes.<wbr>atlas@<wbr>fournisseur-<wbr>maroc.<wbr>ma</span>"},
      {"fr", "text", "Voir <<contrôle-qualité-réception>>&co",
       "Voir <span class=\"breakable\">&lt;&lt;contrôle-<wbr>qualité-<wbr>réception&gt;&gt;&amp;co</span>"},
      {"ar", "text", "انظر https://atlas.ma/livraisons/2026",
       "انظر <span class=\"breakable\">https://<wbr>atlas.<wbr>ma/<wbr>livraisons/<wbr>2026</span>"},
      {"ar", "text", "https://atlas.ma/livraisons/2026\nانظر",
       "<bdi dir=\"auto\"><span class=\"breakable\">https://<wbr>atlas.<wbr>ma/<wbr>livraisons/<wbr>2026</span>"
       "</bdi>\nانظر"},
      // 24 characters: a word.
      {"fr", "text", "Réapprovisionnements-lot", "Réapprovisionnements-lot"},
      {"fr", "code", "https://fournisseurs.atlas-industrie.ma/bons",
       "<bdi dir=\"ltr\">https://fournisseurs.atlas-industrie.ma/bons</bdi>"},
  };
  for (const Case& c : cases) {
    const std::string page = page_of(with(minimal_args(), {{"language", c.language},
                                                           {"column_kinds", {c.kind}},
                                                           {"rows", Json::array({Json::array({c.cell})})}}));
    // The piece is matched from the end of the <td> opening tag to </td>, so it must be the cell's
    // entire content, not just part of it.
    EXPECT_TRUE(contains(page, "\">" + c.content + "</td>")) << c.cell << "\n" << page;
  }
}

// On an Arabic page, text that reads left to right keeps its own direction
// ("12, rue des Orangers" stays as written); Arabic text, number-like cells
// (already isolated) and French pages are written as before.
TEST(PrintPage, LatinTextKeepsItsDirectionOnAnArabicPage) {
  struct Case {
    const char* language;
    Json company;
    Json row;
    std::vector<std::string> pieces;
  };
  // A letterhead with a fixed Latin company name, an Arabic city, and the address and note under
  // test.
  const auto letterhead = [](const char* address, const char* note) {
    return company_rows({{"company", "Atlas"}, {"address", address}, {"city", "الدار البيضاء"}, {"document_note", note}});
  };
  // On the Arabic page, each Latin line of the name, address, note or a text cell is isolated with
  // dir="auto". Arabic lines and blank lines stay bare, and the Arabic-digit cell is isolated left
  // to right as a number. The French page leaves the letterhead and note bare but still isolates a
  // Latin text cell left to right.
  const Case cases[] = {
      {"ar", letterhead("12, rue des Orangers", "Merci."), {"Vis à tête \"inox\"", "منتج", "\u200e-1"},
       {"<header><h2><bdi dir=\"auto\">Atlas</bdi></h2><p><bdi dir=\"auto\">12, rue des Orangers</bdi></p>"
       "<p>الدار البيضاء</p></header>",
       "<tr><td class=\"text\"><bdi dir=\"auto\">Vis à tête &quot;inox&quot;</bdi></td>"
       "<td class=\"text joined\">منتج</td><td class=\"numeric whole\"><bdi dir=\"ltr\">\u200e-1</bdi></td></tr>",
       "<p><bdi dir=\"auto\">Merci.</bdi></p></footer>"}},
      // Each line of a note or an address in its own direction.
      {"ar", letterhead("« Écrou » 3\nشارع", "Merci.\nشكرا.\n\nà bientôt"), {"(Écrou)", nullptr, "١٢"},
       {"<p><bdi dir=\"auto\">« Écrou » 3</bdi>\nشارع</p>",
       "<tr><td class=\"text\"><bdi dir=\"auto\">(Écrou)</bdi></td><td class=\"text\"></td>"
       "<td class=\"numeric whole\"><bdi dir=\"ltr\">١٢</bdi></td></tr>",
       "<p><bdi dir=\"auto\">Merci.</bdi>\nشكرا.\n\n<bdi dir=\"auto\">à bientôt</bdi></p></footer>"}},
      {"fr", letterhead("12, rue des Orangers", "Merci."), {"Vis M6", "منتج", "\u200e-1"},
       {"<header><h2>Atlas</h2><p>12, rue des Orangers</p><p>الدار البيضاء</p></header>",
       "<tr><td class=\"text\"><bdi dir=\"ltr\">Vis M6</bdi></td><td class=\"text joined\">منتج</td>"
       "<td class=\"numeric whole\"><bdi dir=\"ltr\">\u200e-1</bdi></td></tr>",
       "<p>Merci.</p></footer>"}},
  };
  for (const Case& c : cases) {
    const std::string page = page_of(with(minimal_args(), {{"language", c.language},
                                                           {"headers", {"a", "b", "c"}},
                                                           {"rows", Json::array({c.row})},
                                                           {"company", c.company}}));
    // Each expected piece is checked on its own, so a failure names the exact piece missing from
    // the page.
    for (const std::string& piece : c.pieces)
      EXPECT_TRUE(contains(page, piece)) << c.language << ": " << piece << "\nnot in\n" << page;
  }
}

// The expected widths follow header weights in the ratio 2:5:2, with Produit weighted more than
// SKU and Quantité. That gives 2/9 = 22.22% and 5/9 = 55.56%, written with two decimals.
TEST(PrintPage, ColumnWidthsFollowTheHeaderWeights) {
  const std::string page = page_of(with(minimal_args(), {{"headers", {"SKU", "Produit", "Quantité"}}}));
  EXPECT_TRUE(contains(page,
                       "<colgroup><col style=\"width:22.22%\"><col style=\"width:55.56%\">"
                       "<col style=\"width:22.22%\"></colgroup>"));
}

// A missing company key gives no header at all, while an empty array still writes an empty
// <header></header>.
TEST(PrintPage, LetterheadOnlyWithACompanyArray) {
  EXPECT_FALSE(contains(page_of(minimal_args()), "<header>"));
  EXPECT_TRUE(contains(page_of(with(minimal_args(), {{"company", Json::array()}})), "<header></header>"));
}

// Only the first row of each key counts, even when its value is not text. The number 12 keeps the
// later "Ignored" out, and no trade name is shown. An empty city writes no paragraph. The phone
// gets its label and left-to-right isolation.
TEST(PrintPage, LetterheadUsesTheFirstRowOfEachKey) {
  const Json company = company_rows({{"company", "Atlas"},
                                     {"company", "Later"},
                                     {"trade_name", 12},
                                     {"trade_name", "Ignored"},
                                     {"city", ""},
                                     {"phone", "0522"}});
  const std::string page = page_of(with(minimal_args(), {{"company", company}}));
  EXPECT_TRUE(contains(page, "<header><h2>Atlas</h2><p>Téléphone : <bdi dir=\"ltr\">0522</bdi></p></header>"))
      << page;
}

// Only a JSON false hides a block. The string "false" and the number 0 leave both the ICE line and
// the contact lines shown, and the ICE line always comes before the contacts.
TEST(PrintPage, ContactAndIceLinesHideOnlyOnBooleanFalse) {
  const Json company = company_rows(
      {{"ice", "0015"}, {"address", "1 rue"}, {"city", "Casa"}, {"phone", "05"}, {"email", "a@b.ma"}});
  struct Case {
    Json flags;
    std::string header;
  };
  const std::string ice = "<p>ICE : <bdi dir=\"ltr\">0015</bdi></p>";
  const std::string contacts =
      "<p>1 rue</p><p>Casa</p><p>Téléphone : <bdi dir=\"ltr\">05</bdi></p>"
      "<p>E-mail : <bdi dir=\"ltr\">a@b.ma</bdi></p>";
  const Case cases[] = {
      {Json::object(), "<header>" + ice + contacts + "</header>"},
      {{{"show_ice", false}}, "<header>" + contacts + "</header>"},
      {{{"show_contacts", false}}, "<header>" + ice + "</header>"},
      {{{"show_contacts", "false"}, {"show_ice", 0}}, "<header>" + ice + contacts + "</header>"},
  };
  for (const Case& c : cases) {
    const std::string page = page_of(with(with(minimal_args(), {{"company", company}}), c.flags));
    EXPECT_TRUE(contains(page, c.header)) << c.flags.dump() << "\n" << page;
  }
}

// The logo is shown unless show_logo is the boolean false, and an empty logo value writes no
// image. A shown logo that is an SVG data URL, or a value holding a quote and markup, makes the
// whole call fail with INVALID_INPUT. When show_logo is false, the same value is not checked and
// the page is produced.
TEST(PrintPage, LogoIsCheckedOnlyWhenShown) {
  const auto args_with_logo = [](const char* logo, Json show_logo) {
    Json args = with(minimal_args(), {{"company", company_rows({{"logo", logo}})}});
    // A null show_logo leaves the key out entirely, which tests the default.
    if (!show_logo.is_null()) args["show_logo"] = show_logo;
    return args;
  };
  const std::string image = std::string("<img alt=\"Logo\" src=\"") + kLogo + "\"";
  EXPECT_TRUE(contains(page_of(args_with_logo(kLogo, nullptr)), image));
  EXPECT_TRUE(contains(page_of(args_with_logo(kLogo, "false")), image));
  EXPECT_FALSE(contains(page_of(args_with_logo(kLogo, false)), "<img"));
  EXPECT_FALSE(contains(page_of(args_with_logo("", nullptr)), "<img"));

  const char* refused = "data:image/svg+xml;base64,PHN2Zz48L3N2Zz4=";
  EXPECT_EQ(error_of(args_with_logo(refused, nullptr)), "INVALID_INPUT");
  EXPECT_EQ(error_of(args_with_logo("\"><script>", true)), "INVALID_INPUT");
  EXPECT_FALSE(contains(page_of(args_with_logo(refused, false)), "<img"));
}

TEST(PrintPage, DocumentNoteClosesTheFooter) {
  const auto footer_of = [](const Json& company) {
    const std::string page = page_of(with(minimal_args(), {{"company", company}}));
    // Everything from <footer> to the end is compared, so the closing </body></html> must follow
    // the footer directly.
    return page.substr(page.find("<footer>"));
  };
  // An empty note still writes an empty <p>, and newlines in a note are kept as they are. A null
  // first row means no paragraph at all, even though a later row has text, because only the first
  // row of each key is used.
  EXPECT_EQ(footer_of(company_rows({{"document_note", ""}})),
            "<footer>Généré avec Korvel Depot One · 1.0.0 · Stock<p></p></footer></body></html>");
  EXPECT_EQ(footer_of(company_rows({{"document_note", "Merci\nà bientôt"}})),
            "<footer>Généré avec Korvel Depot One · 1.0.0 · Stock<p>Merci\nà bientôt</p></footer></body></html>");
  EXPECT_EQ(footer_of(company_rows({{"document_note", nullptr}, {"document_note", "later"}})),
            "<footer>Généré avec Korvel Depot One · 1.0.0 · Stock</footer></body></html>");
}

// Whole pages, to show the format: a French stock report with a full
// letterhead and an Arabic page without one.
TEST(PrintPage, MatchesTheGoldenPages) {
  // A French page with every letterhead key, a number cell, a negative comma decimal and a quoted
  // word in a cell.
  const Json french{
      {"title", "État du stock"},
      {"headers", {"SKU", "Produit", "Quantité"}},
      {"rows", Json::parse(R"([["VIS-6", "Vis M6 \"inox\"", 120], ["ECR-6", "Écrou M6", "-3,5"]])")},
      {"details", {"Dépôt : Central", "Au 2026-12-13"}},
      {"company", company_rows({{"company", "Atlas & Fils"},
                                {"trade_name", "Atlas"},
                                {"ice", "001525879000062"},
                                {"address", "12 rue d'Agadir"},
                                {"city", "Casablanca"},
                                {"phone", "+212 522 00 00 00"},
                                {"email", "contact@atlas.ma"},
                                {"logo", kLogo},
                                {"document_note", "Merci de votre confiance"},
                                {"currency", "MAD"}})},
  };
  // An Arabic landscape page with no company key, so it has no letterhead, plus a null cell,
  // Arabic digits and a plain integer.
  const Json arabic{
      {"title", "حركات المخزون"},
      {"language", "ar"},
      {"orientation", "landscape"},
      {"headers", {"التاريخ", "المنتج", "الكمية"}},
      {"rows", Json::parse(R"([["2026-12-13", "برغي", "١٢"], [null, "صامولة", 4]])")},
      {"details", Json::array()},
  };
  // The comparison is exact, so any change to markup, whitespace or order in the renderer means
  // the golden files must be rewritten.
  EXPECT_EQ(page_of(french), golden("french_stock_report.html"));
  EXPECT_EQ(page_of(arabic), golden("arabic_ledger.html"));
}

}  // namespace
}  // namespace depot
