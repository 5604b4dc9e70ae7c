// JSON text written piece by piece must be what the JSON writer writes.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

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
