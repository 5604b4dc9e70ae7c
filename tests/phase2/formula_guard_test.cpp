// Both sides of the formula guard: the export puts an apostrophe before a
// text that a spreadsheet would take for a formula, and the importers take
// exactly that apostrophe off again, nothing else.
#include "engine/phase2/formula_guard.hpp"

#include <gtest/gtest.h>

#include <string>

namespace depot {
namespace {

TEST(FormulaGuard, OneApostropheBeforeAFormulaLookingTextComesOff) {
  struct Case {
    std::string_view cell;
    std::string_view imported;
  };
  const Case cases[] = {
      {"'=SUM(A1)", "=SUM(A1)"}, {"'+2126001", "+2126001"}, {"'-REF", "-REF"},  {"'@x", "@x"},
      {"'  +1", "  +1"},         {"'\u00a0-1", "\u00a0-1"},  {"''=x", "'=x"},    {"'''-x", "''-x"},
      {"'' +1", "' +1"},         {"'abc", "'abc"},           {"''abc", "''abc"}, {"' '=x", "' '=x"},
      {"'", "'"},                {"' ", "' "},               {"''", "''"},      {"=x", "=x"},
      {" '=x", " '=x"},
  };
  for (const auto& c : cases) EXPECT_EQ(without_formula_guard(c.cell), c.imported) << c.cell;
}

// Whatever the text, the cell the export writes imports back as that text.
TEST(FormulaGuard, GuardedTextsImportBackUnchanged) {
  const std::string_view texts[] = {"=x",   "-1",    " +1",  "\t@a", "'-A1", "''=B2", "' -1", "'abc",
                                    "''",   "'",     "plain", "",    " '=x", "' '=x", "a=b",  "'''@"};
  for (const std::string_view text : texts) {
    const std::string cell = needs_formula_guard(text) ? "'" + std::string(text) : std::string(text);
    EXPECT_EQ(without_formula_guard(cell), text) << text;
  }
}

}  // namespace
}  // namespace depot
