/*
 * Checks that `parse_decimal` turns decimal text into an integer scaled by 10 to the power
 * `scale`, or refuses it with INVALID_NUMBER. Each case gives a text, a scale and the expected
 * integer, or no value for a refusal.
 */
#include <gtest/gtest.h>

#include <optional>

#include "engine/phase2/decimal_parser.hpp"

namespace depot::testing {
namespace {

struct DecimalCase {
  const char* text;
  int scale;
  std::optional<std::int64_t> expected;  // none: INVALID_NUMBER
};

class DecimalParser : public ::testing::TestWithParam<DecimalCase> {};

TEST_P(DecimalParser, ReadsExactlyOrRefuses) {
  const DecimalCase& c = GetParam();
  auto value = parse_decimal(c.text, c.scale);
  if (c.expected) {
    ASSERT_TRUE(value) << c.text << ": " << value.error();
    EXPECT_EQ(*value, *c.expected) << c.text;
  } else {
    ASSERT_FALSE(value) << c.text << " gave " << *value;
    EXPECT_EQ(value.error(), "INVALID_NUMBER");
  }
}

constexpr std::nullopt_t kRefused = std::nullopt;

// A comma works as the decimal mark, the surrounding blanks are trimmed (no-break space and tab
// included), and any number of leading zeros is allowed. Fraction digits beyond the scale are
// refused even when they are zero, as in "1.500". The largest value, 1,000,000,000,000 after
// scaling, passes, and one hundredth more is refused.
INSTANTIATE_TEST_SUITE_P(
    ScaleTwo, DecimalParser,
    ::testing::Values(DecimalCase{"10.00", 2, 1000}, DecimalCase{"10,5", 2, 1050}, DecimalCase{" 3 ", 2, 300},
                      DecimalCase{"\xC2\xA0" "3\t", 2, 300}, DecimalCase{"0", 2, 0}, DecimalCase{"0.05", 2, 5},
                      DecimalCase{"7", 2, 700}, DecimalCase{"007.10", 2, 710}, DecimalCase{"5.", 2, 500},
                      DecimalCase{"1.50", 2, 150}, DecimalCase{"10000000000", 2, 1'000'000'000'000},
                      DecimalCase{"00000000000000000000000000000000000000000000001", 2, 100},
                      DecimalCase{"10000000000.01", 2, kRefused}, DecimalCase{"1.500", 2, kRefused},
                      DecimalCase{"99999999999999999999999999999999999999999999", 2, kRefused},
                      DecimalCase{"1.234,5", 2, kRefused}, DecimalCase{"1,234,5", 2, kRefused},
                      DecimalCase{".5", 2, kRefused}, DecimalCase{",5", 2, kRefused}, DecimalCase{".", 2, kRefused}));

// At scale three the same scaled bound of 1,000,000,000,000 holds, reached at 1,000,000,000.
INSTANTIATE_TEST_SUITE_P(ScaleThree, DecimalParser,
                         ::testing::Values(DecimalCase{"5", 3, 5000}, DecimalCase{"0,125", 3, 125},
                                           DecimalCase{"0.1255", 3, kRefused},
                                           DecimalCase{"1000000000", 3, 1'000'000'000'000},
                                           DecimalCase{"1000000000.001", 3, kRefused}));

// Signs, exponents, blanks inside, other digit scripts, blank texts.
TEST(DecimalParserAnyScale, RefusesWhatIsNotAPlainDecimal) {
  // Each text is refused at both scales, so no scale makes these acceptable.
  for (const char* text : {"-1", "+1", "1e3", "1 000", "\xD9\xA1\xD9\xA2", "", "   ", "abc", "1.2.3", "0x10", "1;2"}) {
    for (int scale : {2, 3}) {
      auto value = parse_decimal(text, scale);
      ASSERT_FALSE(value) << text << " at scale " << scale;
      EXPECT_EQ(value.error(), "INVALID_NUMBER");
    }
  }
}

}  // namespace
}  // namespace depot::testing
