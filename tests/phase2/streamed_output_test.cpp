// The whole listings and the CSV exports are written straight from their
// rows: every reply and file must equal, byte for byte, what the builders
// that went through one JSON object per row made (kept in
// reference_output_support.cpp).
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "engine/dispatcher.hpp"
#include "engine/phase2/report_builder.hpp"
#include "engine/stock_listing_query.hpp"
#include "lib/request_command.hpp"
#include "phase2/phase2_fixture.hpp"
#include "phase2/reference_output.hpp"

namespace depot::testing {
namespace {

namespace fs = std::filesystem;

// Cells a spreadsheet would take for formulas, Arabic names, quotes and
// semicolons, empty and null values, control characters, ill-formed UTF-8,
// archived records, an uncounted inventory line and a negative movement.
class StreamedOutput : public Phase2Test {
 protected:
  void SetUp() override {
    Phase2Test::SetUp();
    const std::string operator_id = (*admin_call("auth.me"))["id"].get<std::string>();
    exec("INSERT INTO categories(id,name) VALUES('C1','Catégorie \"A\"; =1')");
    exec("INSERT INTO warehouses(id,name,code,active) VALUES('W1','Dépôt central','W1',1),"
         "('W2','مستودع \"الدار البيضاء\"; 2','W2',1),('W3','=Fermé','W3',0)");
    exec("INSERT INTO products(id,sku,barcode,name,category_id,unit_id,purchase_price,sale_price,minimum_stock,"
         "reorder_threshold,active,notes) VALUES"
         "('P1','-A1','+212600','=SUM(A1)','C1','piece',1999,2500,5000,10000,1,'@note'),"
         "('P2','B;2',NULL,'مطرقة \"كبيرة\"; 5kg',NULL,'kg',1000000000000,0,0,0,1,''),"
         "('P3',char(9)||'C3','','  +1 vis\\',NULL,'m',0,0,0,0,1,'ligne'||char(10)||'deux'||char(13)),"
         "('P4','D4',NULL,CAST(X'41C328E282' AS TEXT),'C1','piece',499,0,0,3000,1,CAST(X'FF' AS TEXT)),"
         "('P5','E5',NULL,'ctl'||char(1)||char(31)||char(127),NULL,'piece',1,0,0,0,1,''),"
         "('P6','F6',NULL,'Archivé',NULL,'piece',5,0,0,0,0,'')");
    exec("INSERT INTO documents(id,reference,kind,reason,date,warehouse_id,notes,operator_id) VALUES"
         "('D1','ENT-2025-000001','entry','Achat \"gros\"; lot','2025-01-10','W1','=HYPERLINK(\"x\")','" +
         operator_id + "'),('D2','SOR-2025-000001','exit','بيع','2025-01-11','W2','','" + operator_id + "')");
    const char* movements[] = {
        "('M1','D1','P1','W1','entry',12500,0,12500,1999)", "('M2','D1','P2','W1','entry',1,0,1,NULL)",
        "('M3','D1','P4','W2','entry',3000,0,3000,0)",      "('M4','D2','P4','W2','exit',-1500,3000,1500,NULL)",
        "('M5','D1','P6','W1','entry',7000,0,7000,5)",
    };
    for (const char* movement : movements) {
      exec(std::string("INSERT INTO movements(id,document_id,product_id,warehouse_id,kind,quantity,before_quantity,"
                       "after_quantity,unit_cost) VALUES") + movement);
    }
    exec("INSERT INTO inventories(id,reference,warehouse_id,date,snapshot_sequence,status,operator_id) VALUES"
         "('I1','INV-2025-000001','W1','2025-01-12',1,'draft','" + operator_id + "')");
    exec("INSERT INTO inventory_lines(inventory_id,product_id,expected,counted,notes) VALUES"
         "('I1','P1',12500,NULL,'=note'),('I1','P2',1,0,'\"x\"; y'),('I1','P3',0,0,'')");
  }

  Result<std::string> text_of(const std::string& operation, const Json& args) {
    return dispatch_operation_text(*state, admin, operation, args);
  }

  Json rows_of(const std::string& sql) { return reference::query_rows(state->connection, sql); }

  // What an export answered and wrote before: {csv, rows} of the report built
  // with its rows as JSON objects.
  std::pair<std::string, std::string> reference_export(const Json& args) {
    auto report = build_report(state->connection, args, true);
    EXPECT_TRUE(report) << args << ": " << report.error();
    if (!report) return {};
    std::string csv = reference::report_csv(*report);
    return {dump_json(Json{{"csv", csv}, {"rows", (*report)["total"]}}), csv};
  }

  static std::string read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
};

TEST_F(StreamedOutput, WholeListingsEqualTheirRowsAsJson) {
  const std::string stock = dump_json(rows_of(reference::kStockRowsSql));
  const std::pair<const char*, std::string> cases[] = {
      {"reports.stock", stock},
      {"stock.snapshot", stock},
      {"stock.movements", dump_json(rows_of(movement_rows_sql()))},
      {"reports.csv", dump_json(Json{{"csv", reference::stock_csv(rows_of(reference::kStockRowsSql))}})},
  };
  for (const auto& [operation, expected] : cases) {
    auto text = text_of(operation, Json::object());
    ASSERT_TRUE(text) << operation << ": " << text.error();
    EXPECT_EQ(*text, expected) << operation;
  }
  EXPECT_NE(stock.find("\\u0001\\u001f\x7f"), std::string::npos) << "the fixture reaches the escapes";
  EXPECT_NE(stock.find("A\xEF\xBF\xBD("), std::string::npos) << "and the replaced bytes";
}

TEST_F(StreamedOutput, ExportsAnswerAndWriteWhatTheJsonRowsGave) {
  const Json cases[] = {
      {{"report", "stock"}},
      {{"report", "valuation"}, {"warehouse_id", "W2"}},
      {{"report", "low"}},
      {{"report", "out"}, {"search", "e"}},
      {{"report", "movements"}},
      {{"report", "exits"}},
      {{"report", "inventory"}},
      {{"report", "catalog"}},
      {{"report", "catalog"}, {"ids", {"P4", "P1", "P1", 7, "nobody"}}},
      {{"report", "catalog"}, {"ids", {7}}},
  };
  for (const auto& args : cases) {
    const auto [reply, csv] = reference_export(args);
    auto text = text_of("commercial.export", args);
    ASSERT_TRUE(text) << args << ": " << text.error();
    EXPECT_EQ(*text, reply) << args;
  }

  // products.export is the catalogue whatever the report says.
  auto products = text_of("products.export", {{"report", "stock"}, {"ids", {"P2", "P5"}}});
  ASSERT_TRUE(products) << products.error();
  EXPECT_EQ(*products, reference_export({{"report", "catalog"}, {"ids", {"P2", "P5"}}}).first);
}

TEST_F(StreamedOutput, ExportFilesHoldTheSameBytes) {
  const fs::path out = folder / "out";
  fs::create_directories(out);
  const Json args = {{"report", "movements"}, {"path", (out / "ledger.csv").string()}};
  const auto [reply, csv] = reference_export(args);
  auto text = text_of("commercial.export", args);
  ASSERT_TRUE(text) << text.error();
  EXPECT_EQ(*text, reply);
  EXPECT_EQ(read(out / "ledger.csv"), csv);

  auto stock = text_of("reports.export", {{"path", (out / "stock.csv").string()}});
  ASSERT_TRUE(stock) << stock.error();
  EXPECT_EQ(*stock, R"({"ok":true})");
  EXPECT_EQ(read(out / "stock.csv"), reference::stock_csv(rows_of(reference::kStockRowsSql)));
}

// The stock listing and the stock CSV hold the pairs of the one sorted
// statement of the reference, in its order: the listing row for row, the CSV
// cell for cell, as reports.csv answers and reports.export writes it. Each
// step changes the file further, most of them where walking the products in
// name order could part from sorting the pairs (equal names, archived
// records, products without balance rows); the filters of the stock report
// filter nothing here.
TEST_F(StreamedOutput, TheStockCsvWritesTheListingsPairs) {
  const fs::path out = folder / "out";
  fs::create_directories(out);
  struct Step {
    const char* what;
    std::string sql;
    Json args;
  };
  const Json report_filters = {{"warehouse_id", "W1"}, {"product_id", "P1"}, {"category_id", "C1"},
                               {"search", "e"},        {"alert", "low"},     {"limit", 1}};
  const Step steps[] = {
      {"the fixture", "", Json::object()},
      {"the stock report's filters", "", report_filters},
      {"an archived product with stock", "UPDATE products SET active=0 WHERE id='P1'", Json::object()},
      {"an archived warehouse with stock", "UPDATE warehouses SET active=0 WHERE id='W2'", Json::object()},
      {"a product and a warehouse back from the archive",
       "UPDATE products SET active=1 WHERE id IN('P1','P6'); UPDATE warehouses SET active=1 WHERE id='W3'",
       Json::object()},
      {"a balance at zero and a warehouse without any",
       "UPDATE balances SET quantity=0 WHERE product_id='P1'; "
       "INSERT INTO warehouses(id,name,code) VALUES('W4','Annexe','W4')",
       report_filters},
      {"products and warehouses of one name, the ids deciding",
       "INSERT INTO products(id,sku,name,unit_id,purchase_price,category_id) VALUES"
       "('P0','G0','=SUM(A1)','kg',7,'C1'),('P9','G9','=SUM(A1)','m',9,NULL); "
       "INSERT INTO warehouses(id,name,code) VALUES('W0','Annexe','W0'); "
       "INSERT INTO balances VALUES('P9','W0',250),('P0','W4',1)",
       Json::object()},
      {"names apart only in letter case", "UPDATE products SET name='=sum(a1)' WHERE id='P9'", Json::object()},
      {"a third product of that name, without any balance, and a warehouse name apart in letter case",
       "INSERT INTO products(id,sku,name,unit_id,purchase_price) VALUES('P8','G8','=sum(a1)','piece',3); "
       "INSERT INTO warehouses(id,name,code) VALUES('W5','annexe','W5')",
       Json::object()},
      // Bytes sort after every text: these follow the greatest text names.
      {"names stored as bytes next to the same bytes as text",
       "UPDATE products SET name=CAST((SELECT name FROM products WHERE id='P2') AS BLOB) WHERE id='P0'; "
       "UPDATE warehouses SET name=CAST('annexe' AS BLOB) WHERE id='W4'",
       Json::object()},
      {"no active product but archived ones with stock", "UPDATE products SET active=0", Json::object()},
      {"no active warehouse", "UPDATE products SET active=1; UPDATE warehouses SET active=0", Json::object()},
  };
  int number = 0;
  for (const auto& step : steps) {
    if (!step.sql.empty()) exec(step.sql);
    const Json rows = rows_of(reference::kStockRowsSql);
    for (const char* listing : {"reports.stock", "stock.snapshot"}) {
      auto listed = text_of(listing, step.args);
      ASSERT_TRUE(listed) << step.what << ": " << listed.error();
      EXPECT_EQ(*listed, dump_json(rows)) << step.what << " (" << listing << ")";
    }
    const std::string csv = reference::stock_csv(rows);
    auto reply = text_of("reports.csv", step.args);
    ASSERT_TRUE(reply) << step.what << ": " << reply.error();
    EXPECT_EQ(*reply, dump_json(Json{{"csv", csv}})) << step.what;

    const fs::path file = out / ("stock-" + std::to_string(++number) + ".csv");
    Json args = step.args;
    args["path"] = file.string();
    auto written = text_of("reports.export", args);
    ASSERT_TRUE(written) << step.what << ": " << written.error();
    EXPECT_EQ(read(file), csv) << step.what;
  }
  EXPECT_EQ(number, 12);
}

// The stock CSV reads only the values it writes: a REAL value stored in a
// product's minimum or reorder threshold leaves it as it was, while one in a
// balance it writes fails it, as it fails the listing.
TEST_F(StreamedOutput, TheStockCsvReadsOnlyWhatItWrites) {
  auto before = text_of("reports.csv", Json::object());
  ASSERT_TRUE(before) << before.error();
  exec("UPDATE products SET minimum_stock=1.5 WHERE id='P1'; UPDATE products SET reorder_threshold=2.5 WHERE id='P4'");
  auto after = text_of("reports.csv", Json::object());
  ASSERT_TRUE(after) << after.error();
  EXPECT_EQ(*after, *before);

  exec("UPDATE balances SET quantity=2.5 WHERE product_id='P1'");
  auto failed = text_of("reports.csv", Json::object());
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error(), "STORAGE_ERROR");
}

TEST_F(StreamedOutput, AStoredRealValueFailsEveryOutput) {
  // P5 is not exported by the listed catalogue: the whole query still fails,
  // as the row mapping made it fail.
  exec("UPDATE products SET purchase_price=1.5 WHERE id='P5'");
  const std::pair<const char*, Json> cases[] = {
      {"reports.stock", Json::object()},
      {"stock.snapshot", Json::object()},
      {"reports.csv", Json::object()},
      {"commercial.export", {{"report", "stock"}}},
      {"products.export", {{"ids", {"P1"}}}},
  };
  for (const auto& [operation, args] : cases) {
    auto text = text_of(operation, args);
    ASSERT_FALSE(text) << operation;
    EXPECT_EQ(text.error(), "STORAGE_ERROR") << operation;
  }
}

// 100000 rows are exported whole and equal; one more is EXPORT_LIMIT.
TEST_F(StreamedOutput, ExportsUpToTheLimit) {
  exec("UPDATE warehouses SET active=0 WHERE id<>'W1'");
  exec("WITH RECURSIVE n(i) AS (SELECT 7 UNION ALL SELECT i+1 FROM n WHERE i<100000) "
       "INSERT INTO products(id,sku,name,unit_id,purchase_price,notes) "
       "SELECT 'G'||i,'=G'||i,'Produit \"'||i||'\"; ب','piece',i,'' FROM n");  // 99994 + 6 = 100000 products
  exec("INSERT INTO documents(id,reference,kind,reason,date,warehouse_id,operator_id) "
       "SELECT 'D3','ENT-2025-000002','entry','x','2025-02-01','W1',operator_id FROM documents WHERE id='D1'");
  exec("INSERT INTO movements(id,document_id,product_id,warehouse_id,kind,quantity,before_quantity,after_quantity) "
       "SELECT 'N'||id,'D3',id,'W1','entry',1,0,1 FROM products WHERE id LIKE 'G%' OR id='P3'");  // + 5 = 100000
  exec("UPDATE products SET active=1");  // 100000 stock rows in W1

  const Json cases[] = {
      {{"report", "stock"}},
      {{"report", "catalog"}},
      {{"report", "movements"}},
  };
  std::vector<std::string> texts;
  for (const auto& args : cases) {
    auto text = text_of("commercial.export", args);
    ASSERT_TRUE(text) << args << ": " << text.error();
    EXPECT_TRUE(text->ends_with(R"(","rows":100000})")) << args;
    std::size_t lines = 0;
    for (std::size_t at = 0; (at = text->find(R"(\r\n)", at)) != std::string::npos; at += 4) ++lines;
    EXPECT_EQ(lines, 100'001u) << args;
    texts.push_back(std::move(*text));
  }
  // Byte for byte, the stock report's only: the reference of all three takes
  // a minute in the sanitizer build, and the small fixture covers the cells.
  EXPECT_EQ(texts[0], reference_export(cases[0]).first);

  exec("INSERT INTO products(id,sku,name,unit_id) VALUES('G100001','G100001','last','piece')");
  exec("INSERT INTO movements(id,document_id,product_id,warehouse_id,kind,quantity,before_quantity,after_quantity) "
       "VALUES('N1','D3','G100001','W1','entry',1,0,1)");
  // Past the limit the answer is EXPORT_LIMIT, even with a REAL value in the
  // first row, which fails an export within the limit.
  exec("UPDATE products SET purchase_price=1.5 WHERE id='P1'");
  for (const auto& args : cases) {
    auto text = text_of("commercial.export", args);
    ASSERT_FALSE(text) << args;
    EXPECT_EQ(text.error(), "EXPORT_LIMIT") << args;
  }
}

}  // namespace
}  // namespace depot::testing
