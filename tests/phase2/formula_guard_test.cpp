// The import's side of the formula guard: exactly the apostrophe the export
// adds comes off, nothing else.
#include "engine/phase2/formula_guard.hpp"

#include <gtest/gtest.h>

namespace depot {
namespace {

TEST(FormulaGuard, OneApostropheBeforeAFormulaLookingTextComesOff) {
  struct Case {
    std::string_view cell;
    std::string_view imported;
  };
  const Case cases[] = {
      {"'=SUM(A1)", "=SUM(A1)"}, {"'+2126001", "+2126001"}, {"'-REF", "-REF"},  {"'@x", "@x"},
      {"'  +1", "  +1"},         {"'\u00a0-1", "\u00a0-1"},  {"''=x", "''=x"},    {"'abc", "'abc"},
      {"'", "'"},                {"' ", "' "},               {"=x", "=x"},       {" '=x", " '=x"},
  };
  for (const auto& c : cases) EXPECT_EQ(without_formula_guard(c.cell), c.imported) << c.cell;
}

}  // namespace
}  // namespace depot
