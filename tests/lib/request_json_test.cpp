// The nesting bound of request texts: counted outside strings only, and
// enforced before anything parses the text, in-process and in the driver.
#include "lib/request_json.hpp"

#include <gtest/gtest.h>

#include <string>

#include "support/deep_json.hpp"

namespace depot {
namespace {

std::string nested_arrays(std::size_t levels) { return testing::deeply_nested_arrays(levels); }

TEST(JsonNesting, CountsBracketsOutsideStringsOnly) {
  const std::string deep_string = "\"" + std::string(1000, '[') + "\"";
  struct Case {
    std::string text;
    bool within;
  };
  const Case cases[] = {
      {"", true},
      {"7", true},
      {nested_arrays(kMaxJsonNesting), true},
      {nested_arrays(kMaxJsonNesting + 1), false},
      {"[" + deep_string + "]", true},
      // An escaped quote does not end the string, so its brackets stay text.
      {"[\"\\\"" + std::string(1000, '{') + "\"]", true},
      // Stray closing brackets never make room for deeper nesting later.
      {"[[]]" + std::string(1000, ']') + nested_arrays(kMaxJsonNesting + 1), false},
      {"{\"a\":" + nested_arrays(kMaxJsonNesting - 1) + "}", true},
      {"{\"a\":" + nested_arrays(kMaxJsonNesting) + "}", false},
  };
  for (const auto& c : cases) EXPECT_EQ(json_nesting_within_bound(c.text), c.within) << c.text.substr(0, 80);
}

TEST(JsonNesting, ParsingRefusesBothBadAndTooDeepTexts) {
  EXPECT_EQ(parse_request_json("[1,{\"a\":[]}]").value(), Json::parse("[1,{\"a\":[]}]"));
  EXPECT_EQ(parse_request_json("[1,").error(), "INVALID_JSON");
  EXPECT_EQ(parse_request_json(nested_arrays(1000000)).error(), "INVALID_JSON");
}

}  // namespace
}  // namespace depot
