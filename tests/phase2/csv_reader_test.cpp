/*
 * Table-driven tests of `read_csv`. One parameterised suite pairs texts with the records they must
 * give, and another pairs texts with the error code they must raise. The limit tests build large
 * texts for the data-record count and total-size bounds. Together the cases pin the delimiter
 * choice, the quoting rules, blank-line dropping, byte order marks, and the 2000-byte field limit
 * with its one-apostrophe guard allowance.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/phase2/csv_reader.hpp"

namespace depot::testing {
namespace {

struct ReadCase {
  const char* name;
  std::string text;
  CsvRecords expected;
};

class CsvReaderReads : public ::testing::TestWithParam<ReadCase> {};

TEST_P(CsvReaderReads, GivesTheRecords) {
  auto records = read_csv(GetParam().text);
  ASSERT_TRUE(records) << records.error();
  EXPECT_EQ(*records, GetParam().expected);
}

// Shared result for texts that differ only in line ends or leading marks.
const CsvRecords kTwoByTwo{{"SKU", "Produit"}, {"A1", "Vis"}};
// 2000-byte texts as the export guards them: one apostrophe more.
const std::string kGuardedNote = "'-" + std::string(1999, 'x');
// Two apostrophes, '=' and 1998 letters make 2001 bytes; removing one guard apostrophe leaves
// 2000.
const std::string kGuardedQuotedNote = "''=" + std::string(1998, 'x');

// When the first line has no semicolon, comma is the delimiter. If the text has no line feed at
// all, the whole text is searched, so the semicolon in the second record wins over the comma.
// Lines holding only delimiters or empty quoted fields are dropped, but empty fields inside a kept
// record stay.
INSTANTIATE_TEST_SUITE_P(
    Cases, CsvReaderReads,
    ::testing::Values(
        ReadCase{"LineFeeds", "SKU;Produit\nA1;Vis\n", kTwoByTwo},
        ReadCase{"CarriageReturnLineFeeds", "SKU;Produit\r\nA1;Vis\r\n", kTwoByTwo},
        ReadCase{"LoneCarriageReturns", "SKU;Produit\rA1;Vis\r", kTwoByTwo},
        ReadCase{"NoFinalLineEnd", "SKU;Produit\nA1;Vis", kTwoByTwo},
        ReadCase{"CommaWhenFirstLineHasNoSemicolon", "SKU,Produit\nA1;x,Vis\n", {{"SKU", "Produit"}, {"A1;x", "Vis"}}},
        ReadCase{"LoneCarriageReturnFileSearchedWhole", "SKU,Produit\rA1;Vis\r", {{"SKU,Produit"}, {"A1", "Vis"}}},
        ReadCase{"DoubledQuotesReduced", "\"He said, \"\"hi\"\"\";x\n", {{"He said, \"hi\"", "x"}}},
        ReadCase{"LineBreakInsideQuotes", "a;\"line one\r\nline two\";b\nc;d;e", {{"a", "line one\r\nline two", "b"},
                                                                                    {"c", "d", "e"}}},
        ReadCase{"FieldsKeptUntrimmed", " a ; b \n", {{" a ", " b "}}},
        ReadCase{"UnevenRecords", "a;b;c\nd\n", {{"a", "b", "c"}, {"d"}}},
        ReadCase{"BlankAndDelimiterOnlyLinesDropped", "a;b\n\n;;;\n\"\";\"\"\r\n\nc;d\n;;", {{"a", "b"}, {"c", "d"}}},
        ReadCase{"EmptyFieldsInsideKeptRecord", "a;;\n", {{"a", "", ""}}},
        ReadCase{"TwoByteOrderMarksSkipped", "\xEF\xBB\xBF\xEF\xBB\xBF" "SKU;Produit\nA1;Vis\n", kTwoByTwo},
        ReadCase{"ByteOrderMarkLaterIsText", "a;\xEF\xBB\xBF\n", {{"a", "\xEF\xBB\xBF"}}},
        ReadCase{"EmptyText", "", {}},
        ReadCase{"MarksOnly", "\xEF\xBB\xBF", {}},
        ReadCase{"BlankLinesOnly", "\n\r\n\r", {}},
        ReadCase{"FieldOfExactly2000Bytes", std::string(2000, 'x'), {{std::string(2000, 'x')}}},
        // The importers take the guard apostrophe off: such a field counts as 2000.
        ReadCase{"GuardedFormulaOf2001Bytes", kGuardedNote, {{kGuardedNote}}},
        ReadCase{"QuotedGuardedFormulaOf2001Bytes", "a;\"" + kGuardedNote + "\"\r\n", {{"a", kGuardedNote}}},
        ReadCase{"GuardedApostropheFormulaOf2001Bytes", kGuardedQuotedNote, {{kGuardedQuotedNote}}},
        ReadCase{"QuotedEmptyThenDelimiter", "\"\";a\n", {{"", "a"}}}),
    [](const auto& info) { return info.param.name; });

struct FailCase {
  const char* name;
  std::string text;
  const char* code;
};

class CsvReaderRefuses : public ::testing::TestWithParam<FailCase> {};

TEST_P(CsvReaderRefuses, WithTheCode) {
  auto records = read_csv(GetParam().text);
  ASSERT_FALSE(records);
  EXPECT_EQ(records.error(), GetParam().code);
}

// Makes `count` two-byte sequences, so 1001 of them is 2002 bytes in only 1001 letters.
std::string two_byte_letters(std::size_t count) {
  std::string text;
  for (std::size_t i = 0; i < count; ++i) text += "\xC3\xA9";
  return text;
}

// The guard allows one apostrophe only, before a formula character. "'" plus 2000 letters, "'-"
// plus 2000 letters, and two apostrophes before 1999 letters are all refused. One byte over
// kMaxCsvBytes fails with IMPORT_LIMIT even though it holds no records.
INSTANTIATE_TEST_SUITE_P(
    Cases, CsvReaderRefuses,
    ::testing::Values(
        FailCase{"CommaAfterQuotedSemicolonCell", "\"a;b\",c\n", "INVALID_CSV"},
        FailCase{"QuoteInsideUnquotedField", "a\"b\n", "INVALID_CSV"},
        FailCase{"LetterAfterClosingQuote", "\"ab\"c\n", "INVALID_CSV"},
        FailCase{"SecondQuotedPart", "\"ab\"\"\n", "INVALID_CSV"},
        FailCase{"BlankBeforeOpeningQuote", "a; \"b\"\n", "INVALID_CSV"},
        FailCase{"QuoteNeverClosed", "a;\"b\nc;d\n", "INVALID_CSV"},
        FailCase{"QuoteOpenedAtTheVeryEnd", "a;\"", "INVALID_CSV"},
        FailCase{"FieldOf2001Bytes", std::string(2001, 'x'), "INVALID_CSV"},
        FailCase{"QuotedFieldOf2001Bytes", "\"" + std::string(2001, 'x') + "\"", "INVALID_CSV"},
        FailCase{"LimitCountsBytes", two_byte_letters(1001), "INVALID_CSV"},
        FailCase{"FormulaOf2001BytesWithoutGuard", "-" + std::string(2000, 'x'), "INVALID_CSV"},
        FailCase{"ApostropheBeforeTextOf2001Bytes", "'" + std::string(2000, 'x'), "INVALID_CSV"},
        FailCase{"ApostropheBeforeBlankOf2001Bytes", "'" + std::string(2000, ' '), "INVALID_CSV"},
        FailCase{"GuardedFormulaOf2002Bytes", "'-" + std::string(2000, 'x'), "INVALID_CSV"},
        FailCase{"TwoApostrophesBeforeFormulaOf2002Bytes", "''-" + std::string(1999, 'x'), "INVALID_CSV"},
        FailCase{"TextAboveEightMebibytes", std::string(kMaxCsvBytes + 1, '\n'), "IMPORT_LIMIT"}),
    [](const auto& info) { return info.param.name; });

// Each record is followed by a delimiter-only line, and a blank line follows the header, so the
// reader drops these and gives `count` + 1 records. Popping the final line feed leaves ";;", which
// is still dropped.
std::string header_and_records(std::size_t count, bool final_line_end) {
  std::string text = "SKU;Produit\n\n";
  for (std::size_t i = 0; i < count; ++i) text += "A" + std::to_string(i) + ";Vis\n;;\n";
  if (!final_line_end) text.pop_back();
  return text;
}

// 10,000 data records plus the header make 10,001, whether or not the text ends in a line end.
TEST(CsvReaderLimits, TenThousandDataRecordsPassBlankLinesNotCounted) {
  for (bool final_line_end : {true, false}) {
    auto records = read_csv(header_and_records(10'000, final_line_end));
    ASSERT_TRUE(records) << records.error();
    EXPECT_EQ(records->size(), 10'001U);
    EXPECT_EQ(records->back(), (CsvRecord{"A9999", "Vis"}));
  }
}

// The second text adds "last;one" with no line end, so the 10,001st data record is counted even
// without a final break.
TEST(CsvReaderLimits, TenThousandAndOneDataRecordsRefused) {
  for (const std::string& text : {header_and_records(10'001, true), std::string(header_and_records(10'000, true) +
                                                                                  "last;one")}) {
    auto records = read_csv(text);
    ASSERT_FALSE(records);
    EXPECT_EQ(records.error(), "IMPORT_LIMIT");
  }
}

// All but the first three bytes are line feeds that are dropped, so a text of exactly the limit is
// read as one record.
TEST(CsvReaderLimits, TextOfExactlyEightMebibytesIsRead) {
  std::string text(kMaxCsvBytes, '\n');
  text.replace(0, 3, "a;b");
  auto records = read_csv(text);
  ASSERT_TRUE(records) << records.error();
  EXPECT_EQ(*records, (CsvRecords{{"a", "b"}}));
}

}  // namespace
}  // namespace depot::testing
