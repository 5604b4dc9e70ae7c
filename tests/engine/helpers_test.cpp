/*
 * Tests the engine's shared helpers: fresh identifiers, date and string validation, and the
 * database helpers that write audit rows, turn query rows into JSON and check catalogue
 * references. The pure helpers are called directly. The database ones run on a fixture built on
 * EngineTest, which opens the real schema and then deactivates the kg unit so that an inactive
 * reference exists. Each failure is checked against its exact error code.
 */
#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <string>

#include "engine/helpers.hpp"
#include "engine_fixture.hpp"

namespace depot {
namespace {

TEST(NewId, IsAHyphenatedLowerCaseVersion4Uuid) {
  const std::regex shape("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}");
  std::set<std::string> seen;
  // All 200 draws must match the version-4 shape and all must differ; any repeat would leave the
  // set with fewer than 200 entries.
  for (int i = 0; i < 200; ++i) {
    auto id = new_id();
    ASSERT_TRUE(id);
    EXPECT_TRUE(std::regex_match(*id, shape)) << *id;
    seen.insert(*id);
  }
  EXPECT_EQ(seen.size(), 200u);
}

TEST(CheckDate, AcceptsOnlyTheCanonicalTextOfARealDate) {
  struct Case {
    const char* text;
    bool passes;
  };
  // 2000-02-29 passes and 1900-02-29 fails, because a year divisible by 400 is a leap year and one
  // divisible by 100 alone is not. Padding, missing zeros, a time part, a sign or another
  // separator all fail, so only the exact YYYY-MM-DD text of a real date passes.
  const Case cases[] = {
      {"2024-02-29", true},  {"2023-02-29", false}, {"2024-2-29", false},   {"2024-02-29 ", false},
      {" 2024-02-29", false}, {"2024-02-29T00:00", false}, {"2000-02-29", true}, {"1900-02-29", false},
      {"0001-01-01", true},  {"2024-13-01", false}, {"2024-00-10", false},  {"2024-04-31", false},
      {"2024-12-31", true},  {"2024-01-00", false}, {"+024-01-01", false},  {"", false},
      {"20240229", false},   {"2024/02/29", false},
  };
  for (const auto& c : cases) {
    auto result = check_date(c.text);
    EXPECT_EQ(result.has_value(), c.passes) << c.text;
    if (!result) {
      EXPECT_EQ(result.error(), "INVALID_DATE");
    }
  }
}

TEST(RequiredString, TrimsUnicodeWhiteSpaceAndAppliesTheLimits) {
  struct Case {
    Json value;
    std::optional<std::string> expected;  // nullopt: INVALID_INPUT
  };
  const std::string two_byte_letter = "\xC3\xA9";  // é
  auto repeat = [](const std::string& unit, int count) {
    std::string text;
    for (int i = 0; i < count; ++i) text += unit;
    return text;
  };
  // The limit counts bytes: 1000 two-byte letters make 2000 bytes and pass, while 1001 make 2002
  // bytes and fail, although that is only 1001 characters. White space at both ends is trimmed
  // first, including non-ASCII spaces. Inside the text only a newline survives; tab, carriage
  // return, DEL and U+0085 are refused.
  const Case cases[] = {
      {"  D\xC3\xA9p\xC3\xB4t central \n", "D\xC3\xA9p\xC3\xB4t central"},
      {"\xE3\x80\x80nom\xC2\xA0", "nom"},  // ideographic space and no-break space
      {"a\tb", std::nullopt},
      {"a\nb", "a\nb"},
      {"a\rb", std::nullopt},
      {"a\x7F" "b", std::nullopt},
      {"a\xC2\x85" "b", std::nullopt},  // U+0085 is white space and a control: refused inside
      {repeat("a", 2000), repeat("a", 2000)},
      {repeat("a", 2001), std::nullopt},
      {repeat(two_byte_letter, 1000), repeat(two_byte_letter, 1000)},
      {repeat(two_byte_letter, 1001), std::nullopt},
      {"   ", std::nullopt},
      {"", std::nullopt},
      {42, std::nullopt},
      {nullptr, std::nullopt},
      {Json::array({"a"}), std::nullopt},
  };
  for (const auto& c : cases) {
    auto result = required_string(Json{{"name", c.value}}, "name");
    if (c.expected) {
      ASSERT_TRUE(result) << c.value.dump();
      EXPECT_EQ(*result, *c.expected);
    } else {
      ASSERT_FALSE(result) << c.value.dump();
      EXPECT_EQ(result.error(), "INVALID_INPUT");
    }
  }
}

TEST(RequiredString, RefusesMissingKeysNonObjectsAndIllFormedText) {
  EXPECT_EQ(required_string(Json::object(), "name").error(), "INVALID_INPUT");
  EXPECT_EQ(required_string(Json::array(), "name").error(), "INVALID_INPUT");
  EXPECT_EQ(required_string(Json(nullptr), "name").error(), "INVALID_INPUT");
  // The byte 0xFF never occurs in well-formed UTF-8, so the value is refused even though it is a
  // JSON string.
  EXPECT_EQ(required_string(Json{{"name", std::string("a\xFF" "b")}}, "name").error(), "INVALID_INPUT");
}

// A data folder opened as start-up does: the real schema and seed rows.
class DatabaseHelpers : public testing::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    // Makes kg an existing but inactive catalogue row for the reference check.
    exec("UPDATE units SET active=0 WHERE id='kg'");
  }
  database::Connection& connection() { return state->connection; }
};

TEST_F(DatabaseHelpers, WriteAuditStoresEmptyTextsAndDefaultDetails) {
  ASSERT_TRUE(write_audit(connection(), "", "BACKUP_CREATED", ""));
  auto rows = query_json(connection(), "SELECT actor_id,action,entity_id,details FROM audit_logs", {});
  ASSERT_TRUE(rows);
  ASSERT_EQ(rows->size(), 1u);
  // Empty actor and entity are stored as empty texts, not NULL, and the omitted details become the
  // text of an empty JSON object.
  EXPECT_EQ((*rows)[0], (Json{{"actor_id", ""}, {"action", "BACKUP_CREATED"}, {"entity_id", ""}, {"details", "{}"}}));
}

TEST_F(DatabaseHelpers, QueryJsonMapsRowsAndFailsWhole) {
  auto empty = query_json(connection(), "SELECT id FROM units WHERE id=?1", {std::string("none")});
  ASSERT_TRUE(empty);
  EXPECT_EQ(*empty, Json::array());

  auto typed = query_json(connection(), "SELECT 7 AS n, NULL AS empty, x'00' AS blob, 'b' AS t, 'a' AS t", {});
  ASSERT_TRUE(typed) << typed.error();
  // Two columns are named t, and the later value a wins. A NULL and a blob both become null.
  EXPECT_EQ(*typed, Json::array({Json{{"n", 7}, {"empty", nullptr}, {"blob", nullptr}, {"t", "a"}}}));

  // A real number in any row fails the whole query, not just that row. Too few bound values and
  // malformed SQL give the same code.
  EXPECT_EQ(query_json(connection(), "SELECT id FROM units UNION ALL SELECT 1.5", {}).error(), "STORAGE_ERROR");
  EXPECT_EQ(query_json(connection(), "SELECT ?1, ?2", {std::int64_t{1}}).error(), "STORAGE_ERROR");
  EXPECT_EQ(query_json(connection(), "SELECT FROM nowhere", {}).error(), "STORAGE_ERROR");
}

TEST_F(DatabaseHelpers, CheckActiveReference) {
  EXPECT_TRUE(check_active_reference(connection(), "units", "piece"));
  // A row that exists but is inactive and a row that does not exist give the same code.
  EXPECT_EQ(check_active_reference(connection(), "units", "kg").error(), "INACTIVE_REFERENCE");
  EXPECT_EQ(check_active_reference(connection(), "units", "missing").error(), "INACTIVE_REFERENCE");
  // Only the fixed catalogue tables reach the SQL text.
  EXPECT_EQ(check_active_reference(connection(), "units WHERE 1=1 --", "piece").error(), "STORAGE_ERROR");
}

}  // namespace
}  // namespace depot
