/*
 * Checks replace_invalid_utf8 and is_valid_utf8 on well-formed text, cut-off sequences, stray
 * bytes and ASCII runs of every length up to 19.
 */
#include "lib/utf8.hpp"

#include <gtest/gtest.h>

namespace depot {
namespace {

TEST(Utf8, ReplacesEachIllFormedSubpartOnce) {
  const std::string fffd = "\xEF\xBF\xBD";
  // Each ill-formed piece becomes one U+FFFD. Bytes that can never start a valid sequence, such as
  // C0, ED A0 and F4 90, leave every following byte standing alone: overlong C0 AF gives two
  // replacements.
  const struct {
    const char* name;
    std::string in;
    std::string out;
  } cases[] = {
      {"ascii and accents pass",
       "Pi\xC3\xA8"
       "ce M\xC2\xB3",
       "Pi\xC3\xA8"
       "ce M\xC2\xB3"},
      {"four-byte sequence passes", "\xF0\x9F\x93\xA6", "\xF0\x9F\x93\xA6"},
      {"lone continuation",
       "a\x80"
       "b",
       "a" + fffd + "b"},
      {"truncated three-byte at the end", "a\xE2\x82", "a" + fffd},
      {"truncated sequence before ascii", "\xE2\x82z", fffd + "z"},
      {"overlong slash", "\xC0\xAF", fffd + fffd},
      {"encoded surrogate", "\xED\xA0\x80", fffd + fffd + fffd},
      {"above U+10FFFF", "\xF4\x90\x80\x80", fffd + fffd + fffd + fffd},
      {"invalid lead byte", "\xFF", fffd},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(replace_invalid_utf8(c.in), c.out) << c.name;
    // The text counts as valid exactly when replacement leaves it unchanged.
    EXPECT_EQ(is_valid_utf8(c.in), c.in == c.out) << c.name;
  }
}

// ASCII is passed eight bytes at a time: an ill-formed or a multi-byte
// sequence after any number of ASCII bytes is still found.
TEST(Utf8, SequencesAfterAsciiRunsOfAnyLength) {
  // Run lengths 0 to 19 put the sequence before, at and past the eight-byte and sixteen-byte
  // boundaries.
  for (std::size_t run = 0; run < 20; ++run) {
    const std::string ascii(run, 'a');
    EXPECT_TRUE(is_valid_utf8(ascii + "\xC3\xA9" + ascii)) << run;
    EXPECT_FALSE(is_valid_utf8(ascii + "\xC3(" + ascii)) << run;
    EXPECT_FALSE(is_valid_utf8(ascii + "\xFF")) << run;
    EXPECT_FALSE(is_valid_utf8(ascii + "\xE2\x82")) << run;
  }
}

}  // namespace
}  // namespace depot
