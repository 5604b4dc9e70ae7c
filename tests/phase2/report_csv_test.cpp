// The CSV text of report exports: layouts by report name, number formats,
// the formula guard and quoting.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "engine/phase2/report_csv.hpp"

namespace depot {
namespace {

// Reads a file from the golden folder beside this source in binary mode, so CRLF endings are kept;
// a missing file yields an empty string.
std::string golden(const char* name) {
  std::ifstream in(std::filesystem::path(__FILE__).parent_path() / "golden" / name, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The data lines of a report's CSV (the header line left out).
std::vector<std::string> data_lines(const Json& result) {
  auto csv = export_report_csv(result);
  EXPECT_TRUE(csv) << csv.error();
  std::vector<std::string> lines;
  if (!csv) return lines;
  // The header line is skipped by starting after the first CRLF. Only CRLF-terminated lines are
  // collected, so any text after the last CRLF is dropped.
  std::size_t start = csv->find("\r\n") + 2;
  for (std::size_t end; (end = csv->find("\r\n", start)) != std::string::npos; start = end + 2) {
    lines.push_back(csv->substr(start, end - start));
  }
  return lines;
}

TEST(ReportCsv, StockLayoutMatchesTheGoldenFile) {
  // The rows mix formula-looking text, leading white space, an embedded quote, a non-integer
  // threshold and a non-object entry. The whole text must equal the golden file byte for byte.
  Json result = Json::parse(R"json({"report": "low", "rows": [
    {"sku": "SKU1", "name": "=SUM(A1)", "category": null, "unit": "Pièce", "warehouse": "Main", "quantity": 12500,
     "purchase_price": 1000, "minimum_stock": 0, "reorder_threshold": 5000, "alert": "ok"},
    {"sku": "-SKU2", "name": " +1 vis", "category": "Vis 3\" inox", "unit": "Pièce", "warehouse": "\tAnnex",
     "quantity": 1, "purchase_price": 499, "minimum_stock": -5, "reorder_threshold": "x", "alert": "minimum"},
    42]})json");
  auto csv = export_report_csv(result);
  ASSERT_TRUE(csv) << csv.error();
  EXPECT_EQ(*csv, golden("stock_report.csv"));
}

TEST(ReportCsv, LayoutFollowsTheReportName) {
  struct Case {
    Json report;
    std::string header;
  };
  // A missing name and a wrongly cased one ("Movements") both get the stock header. The catalog
  // case checks all 11 headers up to the CRLF.
  const Case cases[] = {
      {nullptr, "\"Référence\";\"Produit\";\"Catégorie\";"},
      {"Movements", "\"Référence\";\"Produit\";\"Catégorie\";"},
      {"exits", "\"Date\";\"Référence\";\"SKU\";\"Produit\";\"Dépôt\";\"Unité\";\"Type\";\"Quantité\";\"Solde\";"},
      {"inventory", "\"Référence\";\"Date\";\"Statut\";\"Dépôt\";\"SKU\";\"Produit\";\"Unité\";\"Attendu\";"},
      {"catalog",
       "\"SKU\";\"Code-barres\";\"Produit\";\"Catégorie\";\"Unité\";\"Prix d'achat\";\"Prix de vente\";"
       "\"Stock minimum\";\"Seuil de réapprovisionnement\";\"Actif\";\"Notes\"\r\n"},
  };
  for (const auto& c : cases) {
    Json result{{"rows", Json::array()}};
    if (!c.report.is_null()) result["report"] = c.report;
    auto csv = export_report_csv(result);
    ASSERT_TRUE(csv);
    EXPECT_TRUE(csv->starts_with(c.header)) << c.report << ": " << *csv;
    EXPECT_TRUE(csv->ends_with("\r\n"));
    EXPECT_EQ(csv->find("\r\n"), csv->size() - 2) << "header line alone";
  }
}

TEST(ReportCsv, CellsOfEachLayout) {
  struct Case {
    const char* report;
    const char* row;
    std::string line;
  };
  // Stock columns: sku, name, category, unit, warehouse, quantity, price, value, minimum, reorder,
  // alert. In the first case 1 × 500 = 500, then (500 + 500) / 1000 = 1 centime, shown as "0.01".
  const Case cases[] = {
      {"stock", R"({"quantity": 1, "purchase_price": 500})",
       R"("";"";"";"";"";"0.001";"5.00";"0.01";"";"";"")"},
      {"stock", R"({"quantity": 1500, "purchase_price": 1999, "alert": "out"})",
       R"("";"";"";"";"";"1.500";"19.99";"29.99";"";"";"out")"},
      {"stock", R"({"quantity": 18446744073709551615, "purchase_price": 2.5, "minimum_stock": 1e3})",
       R"("";"";"";"";"";"";"";"0.00";"";"";"")"},
      // Values whose product leaves 64 bits, either way.
      {"stock", R"({"quantity": 9223372036854775807, "purchase_price": 1000})",
       R"("";"";"";"";"";"9223372036854775.807";"10.00";"92233720368547758.07";"";"";"")"},
      {"stock", R"({"quantity": -9223372036854775808, "purchase_price": 3})",
       R"("";"";"";"";"";"-9223372036854775.808";"0.03";"-276701161105643.26";"";"";"")"},
      {"stock", R"({"quantity": -2, "purchase_price": 700})", R"("";"";"";"";"";"-0.002";"7.00";"0.00";"";"";"")"},
      {"movements",
       R"({"date": "2025-01-31", "reference": "SOR-2025-000001", "sku": "A", "product": "B", "warehouse": "W",
           "unit": "Pièce", "kind": "exit", "quantity": -2000, "after_quantity": 0, "operator": "@bob", "notes": ""})",
       R"("2025-01-31";"SOR-2025-000001";"A";"B";"W";"Pièce";"exit";"-2.000";"0.000";"'@bob";"")"},
      {"inventory",
       R"({"reference": "INV-2025-000001", "date": "2025-02-01", "status": "draft", "expected": 5000,
           "counted": null, "difference": null, "notes": ["x", 1]})",
       R"("INV-2025-000001";"2025-02-01";"draft";"";"";"";"";"5.000";"";"";"[""x"",1]")"},
      {"catalog",
       R"({"sku": "P1", "barcode": null, "name": "Vis", "active": 1, "purchase_price": -5, "sale_price": 0,
           "notes": true})",
       R"("P1";"";"Vis";"";"";"-0.05";"0.00";"";"";"1";"true")"},
  };
  for (const auto& c : cases) {
    Json result{{"report", c.report}, {"rows", Json::array({Json::parse(c.row)})}};
    EXPECT_EQ(data_lines(result), std::vector<std::string>{c.line}) << c.report << " " << c.row;
  }
}

TEST(ReportCsv, RefusesAResultWithoutARowList) {
  // A result is refused when rows is missing, when rows is an object, or when the whole result is
  // an array.
  for (const char* text : {R"({"report": "stock"})", R"({"report": "stock", "rows": {}})", "[]"}) {
    auto csv = export_report_csv(Json::parse(text));
    ASSERT_FALSE(csv) << text;
    EXPECT_EQ(csv.error(), "INVALID_INPUT");
  }
}

TEST(CsvCell, GuardsFormulasPastLeadingWhiteSpace) {
  struct Case {
    std::string text;
    std::string cell;
  };
  const Case cases[] = {
      {"", "\"\""},
      {"plain", "\"plain\""},
      {"=SUM(A1)", "\"'=SUM(A1)\""},
      {" +1", "\"' +1\""},
      {"\t-1", "\"'\t-1\""},
      {"\xC2\xA0@x", "\"'\xC2\xA0@x\""},  // after a no-break space
      {"\tTab", "\"\tTab\""},
      {"a=b", "\"a=b\""},
      {"Vis 3\" inox", "\"Vis 3\"\" inox\""},
      {"   ", "\"   \""},
      // An apostrophe already before a formula sign gets one more, which the
      // importers take off; any other apostrophe is left alone.
      {"'-A1", "\"''-A1\""},
      {"''=x", "\"'''=x\""},
      {"' +1", "\"'' +1\""},
      {"'abc", "\"'abc\""},
      {" '=x", "\" '=x\""},
  };
  for (const auto& c : cases) EXPECT_EQ(csv_cell(c.text), c.cell) << c.text;
  // Each of the four quotes is doubled, so the input `"a""` becomes `""a""""`.
  EXPECT_EQ(double_quotes("\"a\"\""), "\"\"a\"\"\"\"");
}

}  // namespace
}  // namespace depot
