#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "document_output/page_text.hpp"

namespace depot {
namespace {

TEST(PageText, EscapesEveryMarkupCharacter) {
  EXPECT_EQ(html_escape("a&b<c>d\"e'f"), "a&amp;b&lt;c&gt;d&quot;e&#39;f");
  // The ampersand goes first, so an entity already in the text is escaped once.
  EXPECT_EQ(html_escape("&lt;"), "&amp;lt;");
}

TEST(PageText, CellTextByJsonType) {
  struct Case {
    Json cell;
    std::optional<std::string> text;  // none: INVALID_INPUT
  };
  const Case cases[] = {
      {nullptr, ""},
      {3, "3"},
      {-12.5, "-12.5"},
      {"<b>", "&lt;b&gt;"},
      {std::string(2000, 'x'), std::string(2000, 'x')},
      {std::string(2001, 'x'), std::nullopt},
      {true, std::nullopt},
      {Json::array({1}), std::nullopt},
      {Json::object(), std::nullopt},
  };
  for (const Case& c : cases) {
    const auto text = cell_text(c.cell);
    if (c.text) {
      EXPECT_EQ(text.value_or("?"), *c.text) << c.cell.dump();
    } else {
      ASSERT_FALSE(text.has_value()) << c.cell.dump();
      EXPECT_EQ(text.error(), "INVALID_INPUT");
    }
  }
}

TEST(PageText, DirectionAndAlignmentTests) {
  struct Case {
    const char* text;
    bool ltr;
    bool numeric;
  };
  const Case cases[] = {
      {"", false, false},
      {"-12,5", true, true},
      {"+3", true, true},
      {"ENT-2026-000001", true, false},
      {"2026-01-31", true, true},
      {"١٢٣", true, true},                    // Arabic-Indic digits (Nd)
      {"١٢٫٥", true, true},                   // with the Arabic decimal separator
      {"1\u202F234\u00A0MAD", true, true},    // narrow and plain no-break spaces
      {"½", true, true},                      // No
      {"منتج", false, false},
      {"Écrou", false, false},                // É is not ASCII
      {"12 منتج", false, true},
      // Signed figures from an Arabic screen open with a direction mark.
      {"\u200e-1", true, true},
      {"\u200e-1.234,5", true, true},
      {"\u200f-12", false, true},
      {"\u061c-12", false, true},
      {"\u200e", true, false},
      {"\u200eVIS-1", true, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(is_ltr_text(c.text), c.ltr) << c.text;
    EXPECT_EQ(starts_numeric(c.text), c.numeric) << c.text;
  }
}

TEST(PageText, WhatAPrintedCellKeepsWhole) {
  struct Case {
    std::string text;
    bool whole;
    bool joining;
  };
  // 32 characters, 49 bytes: the longest figure, counted in characters.
  const std::string figure = "1.234,5 déc. éèàùâêîôûçëïüÿœæ ab";
  const Case cases[] = {
      {"", false, false},
      {"ENT-2026-000123", true, false},
      {"a\tb", false, false},
      {"14 déc. 2026", true, false},
      {figure, true, false},
      {figure + "c", false, false},
      {"Dépôt", false, false},
      {"المستودع", false, true},
      {"١٢ قطعة", true, true},
      {"ـ", false, false},                 // the tatweel only stretches a join
      {"ܐܒ", false, true},                 // Syriac joins too
      {"עברית", false, false},             // Hebrew does not
  };
  for (const Case& c : cases) {
    EXPECT_EQ(is_read_whole(c.text), c.whole) << c.text;
    EXPECT_EQ(has_joining_letters(c.text), c.joining) << c.text;
  }
}

TEST(PageText, WideColumnsByHeaderWord) {
  struct Case {
    Json header;
    double weight;
  };
  const Case cases[] = {
      {"SKU", 1.0},          {"Produit", 2.5},       {"PRODUCT NAME", 2.5}, {"المنتج", 2.5},
      {"Notes", 2.5},        {"ملاحظات", 2.5},       {"ADRESSE", 2.5},      {"العنوان", 2.5},
      {"Quantité", 1.0},     {nullptr, 1.0},         {42, 1.0},             {"Note", 1.0},
      // The name column of the screens' tables.
      {"Nom", 2.5},          {"name", 2.5},          {"الاسم", 2.5},        {" NOM ", 2.5},
      {"Nom commercial", 1.0}, {"Nombre", 1.0},      {"Username", 1.0},
  };
  for (const Case& c : cases) EXPECT_EQ(column_weight(c.header), c.weight) << c.header.dump();
}

}  // namespace
}  // namespace depot
