/*
 * Unit tests of the listing argument helpers: page_limit and page_offset always give a value,
 * clamping or falling back to defaults and never failing. validate_list_filters returns an error
 * code only for bad dates or overlong texts. arg_str and filter_values return texts exactly as
 * sent.
 */
#include <gtest/gtest.h>

#include "engine/phase2/list_filters.hpp"

namespace depot {
namespace {

TEST(ListFilters, PagingIsClampedNeverRefused) {
  struct Case {
    Json args;
    std::int64_t limit;
    std::int64_t offset;
  };
  // From these cases: the default limit is 50; zero or below becomes 1; the cap is 200, or 2000
  // when for_print is the boolean true. Text, float or boolean values, integers outside int64 and
  // non-object arguments fall back to the defaults. The offset is capped at 10,000,000 and floored
  // at 0.
  const Case cases[] = {
      {Json::object(), 50, 0},
      {{{"limit", 0}, {"offset", -1}}, 1, 0},
      {{{"limit", -5}}, 1, 0},
      {{{"limit", 500}}, 200, 0},
      {{{"limit", 500}, {"for_print", true}}, 500, 0},
      {{{"limit", 5000}, {"for_print", true}}, 2000, 0},
      {{{"limit", 5000}, {"for_print", "true"}}, 200, 0},
      {{{"limit", "25"}, {"offset", "40"}}, 50, 0},
      {{{"limit", 25.0}, {"offset", 40.0}}, 50, 0},
      {{{"limit", 25}, {"offset", 20'000'000}}, 25, 10'000'000},
      {{{"limit", true}, {"offset", 75}}, 50, 75},
      {Json::parse(R"({"limit": 9223372036854775808, "offset": 18446744073709551615})"), 50, 0},
      {Json::parse(R"({"limit": 9223372036854775807, "offset": -9223372036854775808})"), 200, 0},
      {Json::array({1, 2}), 50, 0},
      {nullptr, 50, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(page_limit(c.args), c.limit) << c.args.dump();
    EXPECT_EQ(page_offset(c.args), c.offset) << c.args.dump();
  }
}

TEST(ListFilters, Validation) {
  std::string arabic;
  // 1001 two-byte characters make 2002 bytes, so the 2000 limit is counted in bytes, not
  // characters.
  for (int i = 0; i < 1001; ++i) arabic += "\xD8\xA8";  // 2 bytes each
  struct Case {
    Json args;
    const char* expected;  // "" when accepted
  };
  // From must not be after to, but equal dates pass; dates must be real, zero-padded and without
  // spaces. A non-text date is ignored, and a bad date is reported ahead of an overlong text.
  const Case cases[] = {
      {Json::object(), ""},
      {{{"from", "2025-03-01"}, {"to", "2025-02-01"}}, "INVALID_DATE"},
      {{{"from", "2025-03-01"}, {"to", "2025-03-01"}}, ""},
      {{{"from", "2025-03-01"}}, ""},
      {{{"to", "2024-02-30"}}, "INVALID_DATE"},
      {{{"from", "2024-2-3"}}, "INVALID_DATE"},
      {{{"from", " 2024-02-03"}}, "INVALID_DATE"},
      {{{"from", 20240203}, {"to", "2024-01-01"}}, ""},  // not a text: no filter
      {{{"search", std::string(2000, 'a')}}, ""},
      {{{"search", std::string(2001, 'a')}}, "INVALID_INPUT"},
      {{{"search", arabic}}, "INVALID_INPUT"},
      {{{"reference", std::string(2001, 'r')}}, "INVALID_INPUT"},
      {{{"operator_id", std::string(2001, 'o')}}, "INVALID_INPUT"},
      {{{"from", "2024-13-01"}, {"search", std::string(2001, 'a')}}, "INVALID_DATE"},
      {{{"warehouse_id", 7}}, ""},
      {Json::array({"2025-03-01"}), ""},
  };
  for (const auto& c : cases) {
    auto result = validate_list_filters(c.args);
    EXPECT_EQ(result ? std::string() : result.error(), c.expected) << c.args.dump().substr(0, 80);
  }
}

TEST(ListFilters, TextsAreTakenAsSent) {
  const Json args{{"search", "  Vis  "}, {"kind", nullptr}, {"warehouse_id", 7}, {"reference", Json::array()}};
  EXPECT_EQ(arg_str(args, "search").value(), "  Vis  ");
  // One text per key of kListFilterKeys: a missing, null or non-text value gives "", and the
  // search keeps its surrounding spaces.
  EXPECT_EQ(filter_values(args, kListFilterKeys).value(),
            (std::vector<std::string>{"", "", "", "", "", "", "  Vis  ", "", "", ""}));
  // Arguments that are not an object give "" rather than an error.
  EXPECT_EQ(arg_str(Json("search"), "search").value(), "");
}

}  // namespace
}  // namespace depot
