// Texts that grow past the size where their memory is handled apart keep
// every byte, whether the expected row count was right, low or high.
#include <gtest/gtest.h>

#include <string>

#include "lib/large_text.hpp"

namespace depot {
namespace {

TEST(LargeText, RowsKeepEveryByteWhateverTheExpectedCount) {
  const std::string row = "\"Produit 123\";\"مستودع\";\"12.500\"\r\n";
  constexpr std::int64_t kRows = 400'000;  // about 17 MB
  for (std::int64_t expected : {std::int64_t{0}, kRows, kRows / 10, kRows * 3}) {
    std::string text = "header\r\n";
    std::string plain = text;
    RowsTextRoom room(expected);
    for (std::int64_t i = 0; i < kRows; ++i) {
      room.before_row(text, 1024);
      text += row;
      plain += row;
    }
    EXPECT_TRUE(text == plain) << expected;
  }
}

}  // namespace
}  // namespace depot
