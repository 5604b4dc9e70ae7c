// JSON text written piece by piece must be what the JSON writer writes.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "lib/json_text.hpp"
#include "lib/request_command.hpp"
#include "lib/utf8.hpp"

namespace depot {
namespace {

TEST(JsonText, StringsAreWrittenAsTheJsonWriterWritesTheRowValue) {
  std::string every_control;
  for (int c = 0; c < 0x20; ++c) every_control.push_back(static_cast<char>(c));
  const std::string cases[] = {
      "",
      "plain",
      every_control,
      "quote \" backslash \\ slash / delete \x7f",
      "مستودع \"الدار البيضاء\"; 2",
      "emoji \xF0\x9F\x93\xA6 and Dépôt",
      "\xC3(",                  // a lead byte without its continuation
      "A\xE2\x82",              // cut short at the end
      "\xED\xA0\x80 surrogate",
      "\xC0\xAF overlong",
      std::string("nul \0 inside", 12),
  };
  for (const auto& text : cases) {
    // The rows replace ill-formed bytes before the writer sees them.
    const std::string expected = dump_json(Json(replace_invalid_utf8(text)));
    std::string written = "x";
    append_json_string(written, text);
    EXPECT_EQ(written, "x" + expected) << expected;
    EXPECT_EQ(json_string_size(text), expected.size()) << expected;
  }
}

// Texts are scanned eight bytes and 4096 bytes at a time: an escape or a
// multi-byte character at any place of a long text, and a text written in
// pieces, still come out as the JSON writer writes them.
TEST(JsonText, LongTextsAreWrittenAsTheJsonWriterWritesThem) {
  std::vector<std::string> texts;
  for (const std::string special : {"\"", "\\", "\n", "\x01", "\x1f", "\xC3\xA9", "\xE2\x82\xAC"}) {
    for (std::size_t at = 0; at < 20; ++at) texts.push_back(std::string(at, 'a') + special + std::string(20, 'b'));
    for (std::size_t at : {4094u, 4095u, 4096u, 4097u, 8191u}) {
      texts.push_back(std::string(at, 'a') + special + std::string(at % 7, 'b'));
    }
  }
  texts.push_back(std::string(9000, '"'));
  for (const auto& text : texts) {
    const std::string expected = dump_json(Json(text));
    std::string written;
    append_json_string(written, text);
    EXPECT_EQ(written, expected) << text.size();
    EXPECT_EQ(json_string_size(text), expected.size()) << text.size();
    // In two pieces cut between whole characters: the same inside.
    std::size_t cut = text.size() / 2;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
    std::string pieces = "\"";
    append_json_string_inside(pieces, std::string_view(text).substr(0, cut));
    append_json_string_inside(pieces, std::string_view(text).substr(cut));
    EXPECT_EQ(pieces + "\"", expected) << text.size();
  }
}

TEST(JsonText, IntegersAsTheJsonWriterWritesThem) {
  for (std::int64_t value : {std::int64_t{0}, std::int64_t{-1500}, std::numeric_limits<std::int64_t>::min(),
                             std::numeric_limits<std::int64_t>::max()}) {
    std::string written;
    append_json_integer(written, value);
    EXPECT_EQ(written, dump_json(Json(value)));
  }
}

}  // namespace
}  // namespace depot
