/*
 * These tests check the document reader and serializer, then the refusals as the dispatcher
 * answers them. serialized parses the text, reads it with document_from_json and writes it back
 * with serialize_document, so each case compares canonical text with an exact expected string. The
 * request fingerprint must follow content only: reordered keys, spacing and defaults written out
 * leave it unchanged, while one trailing blank changes it. Through the fixture's post, every
 * refused shape must answer INVALID_INPUT and leave written() and the ledger unchanged, while
 * lines in array form and explicit nulls are accepted and change the balances.
 */
#include <gtest/gtest.h>

#include "engine/request_fingerprint.hpp"
#include "engine/stock_document.hpp"
#include "stock/stock_fixture.hpp"

namespace depot::testing {
namespace {

// Already in canonical form, with every key present in the serializer's order, so serializing it
// must give back the same bytes.
constexpr const char* kWorkedExample =
    R"({"kind":"entry","date":"2025-03-14","reference":"","request_id":"r-0001","external_reference":"",)"
    R"("warehouse_id":"W1","destination_id":null,"supplier_id":null,"client_id":null,"reason":"receipt",)"
    R"("notes":"","lines":[{"product_id":"P1","quantity":2500,"unit_cost":1250}]})";

// Parsing without exceptions turns bad text into a discarded value, which the expectation reports.
// DEPOT_TRY returns the reader's error from this function unchanged.
Result<std::string> serialized(std::string_view json_text) {
  const Json json = Json::parse(json_text, nullptr, false);
  EXPECT_FALSE(json.is_discarded()) << json_text;
  const Document document = DEPOT_TRY(document_from_json(json));
  return serialize_document(document);
}

TEST(DocumentSerialisation, WorkedExampleRoundTripsExactly) {
  auto text = serialized(kWorkedExample);
  ASSERT_TRUE(text.has_value());
  EXPECT_EQ(*text, kWorkedExample);
  // Besides its length, the fingerprint may hold only lowercase hexadecimal digits, which
  // find_first_not_of checks.
  auto fingerprint = request_fingerprint(*document_from_json(Json::parse(kWorkedExample)));
  ASSERT_TRUE(fingerprint.has_value());
  EXPECT_EQ(fingerprint->size(), 64u);
  EXPECT_EQ(fingerprint->find_first_not_of("0123456789abcdef"), std::string::npos);
}

TEST(DocumentSerialisation, KeyOrderDefaultsAndEscaping) {
  struct Case {
    const char* what;
    const char* input;
    const char* expected;
  };
  // Defaults come out as reference "", request_id null, external_reference "", the three party ids
  // null, notes "" and unit_cost null. A line written as ["P1",-5] comes out as an object. The
  // array form maps twelve positions in order, kind through lines, and keeps " r " with its
  // blanks.
  const Case cases[] = {
      {"minimal keys take their defaults, keys re-ordered",
       R"({"lines":[["P1",-5]],"reason":"r","warehouse_id":"W1","date":"2025-01-01","kind":"adjustment"})",
       R"({"kind":"adjustment","date":"2025-01-01","reference":"","request_id":null,"external_reference":"",)"
       R"("warehouse_id":"W1","destination_id":null,"supplier_id":null,"client_id":null,"reason":"r",)"
       R"("notes":"","lines":[{"product_id":"P1","quantity":-5,"unit_cost":null}]})"},
      {"escapes: quote, backslash, short controls, other controls, solidus and DEL and non-ASCII kept",
       "{\"kind\":\"exit\",\"date\":\"d\",\"warehouse_id\":\"W\",\"lines\":[],"
       "\"reason\":\"a\\\"b\\\\c\\b\\f\\n\\r\\t\\u0001\\u001f/\\u007f\\u00e9\\u20ac\"}",
       "{\"kind\":\"exit\",\"date\":\"d\",\"reference\":\"\",\"request_id\":null,\"external_reference\":\"\","
       "\"warehouse_id\":\"W\",\"destination_id\":null,\"supplier_id\":null,\"client_id\":null,"
       "\"reason\":\"a\\\"b\\\\c\\b\\f\\n\\r\\t\\u0001\\u001f/\x7f\xc3\xa9\xe2\x82\xac\",\"notes\":\"\",\"lines\":[]}"},
      {"array form",
       R"(["transfer","2025-01-01","R",null,"X","W1","W2","S1",null," r ","n",[["P1",1,2]]])",
       R"({"kind":"transfer","date":"2025-01-01","reference":"R","request_id":null,"external_reference":"X",)"
       R"("warehouse_id":"W1","destination_id":"W2","supplier_id":"S1","client_id":null,"reason":" r ",)"
       R"("notes":"n","lines":[{"product_id":"P1","quantity":1,"unit_cost":2}]})"},
  };
  for (const auto& c : cases) {
    auto text = serialized(c.input);
    ASSERT_TRUE(text.has_value()) << c.what;
    EXPECT_EQ(*text, c.expected) << c.what;
  }
}

TEST(DocumentSerialisation, FingerprintFollowsContentNotForm) {
  const auto fingerprint_of = [](std::string_view text) {
    return *request_fingerprint(*document_from_json(Json::parse(text)));
  };
  const auto base = fingerprint_of(R"({"kind":"entry","date":"2025-01-01","warehouse_id":"W1","reason":"r",)"
                                   R"("lines":[{"product_id":"P1","quantity":1}]})");
  // The same content with keys shuffled, spaces added and the defaults written out (notes "",
  // reference "", request_id and unit_cost null) must give the same fingerprint.
  EXPECT_EQ(base, fingerprint_of(R"({ "lines" : [ {"quantity":1,"unit_cost":null,"product_id":"P1"} ], "notes":"",)"
                                 R"("reference":"","reason":"r","warehouse_id":"W1","date":"2025-01-01",)"
                                 R"("kind":"entry","request_id":null})"));
  // Only a trailing blank in reason differs; the reader does not trim it, so the content and the
  // fingerprint differ.
  EXPECT_NE(base, fingerprint_of(R"({"kind":"entry","date":"2025-01-01","warehouse_id":"W1","reason":"r ",)"
                                 R"("lines":[{"product_id":"P1","quantity":1}]})"));
}

// Every refusal of the reader reaches the caller as INVALID_INPUT through the
// dispatcher, before anything is written.
class DocumentReaderRefusals : public StockFixture {};

TEST_F(DocumentReaderRefusals, RefusedShapesWriteNothing) {
  // A lambda, so each case changes its own fresh copy of the valid document.
  const auto base = [] { return document("entry", "W1", {{"P1", 1000}}); };
  struct Case {
    const char* what;
    Json args;
  };
  std::vector<Case> cases;
  auto with = [&](const char* what, auto change) {
    Json args = base();
    change(args);
    cases.push_back({what, std::move(args)});
  };
  with("unknown key", [](Json& a) { a["confirmed"] = true; });
  with("unknown line key", [](Json& a) { a["lines"][0]["note"] = "x"; });
  with("null reference", [](Json& a) { a["reference"] = nullptr; });
  with("null reason", [](Json& a) { a["reason"] = nullptr; });
  with("numeric notes", [](Json& a) { a["notes"] = 3; });
  with("request_id number", [](Json& a) { a["request_id"] = 7; });
  with("quantity with a fraction", [](Json& a) { a["lines"][0]["quantity"] = 1.5; });
  // 1500.0 and 1e3 are whole values but are not written as integers, so they are refused like 1.5.
  with("quantity written 1500.0", [](Json& a) { a["lines"][0]["quantity"] = Json::parse("1500.0"); });
  with("quantity with an exponent", [](Json& a) { a["lines"][0]["quantity"] = Json::parse("1e3"); });
  with("quantity as text", [](Json& a) { a["lines"][0]["quantity"] = "1500"; });
  // One above the largest signed 64-bit value; the parser keeps it as an unsigned number, which
  // the reader refuses.
  with("quantity above the signed range", [](Json& a) { a["lines"][0]["quantity"] = Json::parse("9223372036854775808"); });
  with("unit_cost as boolean", [](Json& a) { a["lines"][0]["unit_cost"] = true; });
  with("missing product_id", [](Json& a) { a["lines"][0].erase("product_id"); });
  with("missing reason", [](Json& a) { a.erase("reason"); });
  with("missing date", [](Json& a) { a.erase("date"); });
  with("missing lines", [](Json& a) { a.erase("lines"); });
  with("lines not an array", [](Json& a) { a["lines"] = Json::object(); });
  with("line of one value", [](Json& a) { a["lines"][0] = Json::array({"P1"}); });
  with("line of four values", [](Json& a) { a["lines"][0] = Json::array({"P1", 1, 2, 3}); });
  with("line as text", [](Json& a) { a["lines"][0] = "P1"; });
  // The kind must match exactly, with no change of letter case and no blanks.
  with("kind with a capital", [](Json& a) { a["kind"] = "Entry"; });
  with("kind with a trailing blank", [](Json& a) { a["kind"] = "entry "; });
  // The array form needs twelve values; eleven leaves lines out.
  cases.push_back({"array of eleven values", Json::parse(R"(["entry","2025-01-01","",null,"","W1",null,null,null,"r",""])")});
  cases.push_back({"args as text", Json("entry")});

  // One snapshot taken before any case; each refusal must leave written() equal to it.
  const auto before = written();
  for (const auto& c : cases) {
    auto reply = post(c.args);
    ASSERT_FALSE(reply.has_value()) << c.what;
    EXPECT_EQ(reply.error(), "INVALID_INPUT") << c.what;
    EXPECT_EQ(written(), before) << c.what;
    expect_ledger_consistent();
  }
}

TEST_F(DocumentReaderRefusals, AcceptedShapes) {
  struct Case {
    const char* what;
    Json args;
  };
  // (The array form has no `kind` key, so the dispatcher cannot find its
  // permission; only the reader itself sees it.)
  Json array_lines = document("entry", "W1", {});
  // The second line carries a third value, a null unit cost, which the reader accepts like an
  // absent one.
  array_lines["lines"] = Json::parse(R"([["P1",1500],["P3",5,null]])");
  Json nulls = document("entry", "W1", {{"P2", 2000}});
  nulls["request_id"] = nullptr;
  nulls["lines"][0]["unit_cost"] = nullptr;
  nulls["supplier_id"] = nullptr;
  const Case cases[] = {{"lines in array form", array_lines}, {"null optional values", nulls}};
  for (const auto& c : cases) {
    auto reply = post(c.args);
    EXPECT_TRUE(reply.has_value()) << c.what << ": " << error_of(reply);
    expect_ledger_consistent();
  }
  // The first case sets P1 to 1500 and the second sets P2 to 2000, so these values show that both
  // documents were written.
  EXPECT_EQ(balance("P1", "W1"), 1500);
  EXPECT_EQ(balance("P2", "W1"), 2000);
}

}  // namespace
}  // namespace depot::testing
