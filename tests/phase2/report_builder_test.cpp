// The named reports and their CSV exports through the dispatcher: report
// names and the arguments they set, the inventory and catalogue reports, the
// export limit, and what an export writes.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "phase2/report_fixture.hpp"

namespace depot::testing {
namespace {

namespace fs = std::filesystem;

// Builds one warehouse and three products. Hammer ends with 12500 thousandths priced 1000. Rope
// enters and leaves 1000, so its balance is 0. Nails never moves.
class ReportBuilder : public ReportTest {
 protected:
  void SetUp() override {
    ReportTest::SetUp();
    main = add_warehouse("Main");
    hammer = add_product("Hammer", {{"purchase_price", 1000}});
    rope = add_product("Rope", {{"unit_id", "m"}});
    nails = add_product("Nails");
    post("entry", main, {{hammer, 12'500}, {rope, 1'000}}, "2025-01-10");
    post("exit", main, {{rope, 1'000}}, "2025-01-11");
  }

  // Throws when any row lacks a string under the key.
  std::vector<std::string> column(const Json& report, const char* key) {
    std::vector<std::string> values;
    for (const auto& row : report["rows"]) values.push_back(row[key].get<std::string>());
    return values;
  }

  std::string main, hammer, rope, nails;
};

TEST_F(ReportBuilder, WithoutArgumentsAnswersTheStockReportWithTheCompany) {
  Json report = reply("commercial.report", Json::object());
  EXPECT_EQ(report["report"], "stock");
  // 3 products times 1 warehouse.
  EXPECT_EQ(report["total"], 3);
  EXPECT_TRUE(report.contains("unitQuantities"));
  EXPECT_FALSE(report.contains("unitMovements"));
  bool has_currency = false;
  for (const auto& setting : report["company"]) {
    has_currency = has_currency || setting == Json({{"key", "currency"}, {"value", "MAD"}});
  }
  EXPECT_TRUE(has_currency) << report["company"];
}

// Report names are matched exactly, so "Stock" and "" are refused. A non-string name (7) falls
// back to the full stock listing. A report name's own filter replaces the same argument, as with
// "out" over alert "ok" and "entries" over kind "exit".
TEST_F(ReportBuilder, NamesChooseTheReportAndOverrideTheirArgument) {
  struct Case {
    Json args;
    std::string error;
    std::vector<std::string> skus;  // of the rows, when it succeeds
  };
  const Case cases[] = {
      {{{"report", "Stock"}}, "INVALID_INPUT", {}},
      {{{"report", ""}}, "INVALID_INPUT", {}},
      {{{"report", 7}}, "", {"SKU-Hammer", "SKU-Nails", "SKU-Rope"}},
      {{{"report", "out"}, {"alert", "ok"}}, "", {"SKU-Nails", "SKU-Rope"}},
      {{{"report", "low"}}, "", {"SKU-Nails", "SKU-Rope"}},
      {{{"report", "entries"}, {"kind", "exit"}}, "", {"SKU-Rope", "SKU-Hammer"}},
      {{{"report", "exits"}}, "", {"SKU-Rope"}},
      {{{"report", "movements"}, {"limit", 1}}, "", {"SKU-Rope"}},
  };
  for (const auto& c : cases) {
    auto result = admin_call("commercial.report", c.args);
    if (!c.error.empty()) {
      // On success the empty string is compared with the expected error, so the check fails.
      EXPECT_EQ(result ? std::string() : result.error(), c.error) << c.args;
      continue;
    }
    ASSERT_TRUE(result) << c.args << ": " << result.error();
    EXPECT_EQ(column(*result, "sku"), c.skus) << c.args;
  }
  Json movements = reply("commercial.report", {{"report", "entries"}});
  EXPECT_EQ(movements["report"], "entries");
  // 12500 hammer plus 1000 rope entered.
  EXPECT_EQ(movements["summary"], Json({{"entries", 13'500}, {"exits", 0}}));
  EXPECT_TRUE(movements.contains("unitMovements"));
}

// Hammer is counted at its expected 12500, so it shows no difference. Rope is counted at 2000
// against an expected 0, so it differs by 2000. Nails stays uncounted, so its difference is null.
// Rows sort by name, so index 1 is Nails and index 2 is Rope.
TEST_F(ReportBuilder, InventoryReportCountsOnlyKnownDifferences) {
  Json created = reply("inventory.create", {{"warehouse_id", main}, {"date", "2025-02-01"}});
  const std::string inventory = created["id"];
  reply("inventory.count", {{"id", inventory},
                            {"lines", {{{"product_id", hammer}, {"counted", 12'500}},
                                       {{"product_id", rope}, {"counted", 2'000}}}}});
  Json report = reply("commercial.report", {{"report", "inventory"}});
  EXPECT_EQ(report["total"], 3);
  EXPECT_EQ(report["summary"], Json({{"lines", 3}, {"uncounted", 1}, {"differences", 1}}));
  EXPECT_EQ(column(report, "name"), (std::vector<std::string>{"Hammer", "Nails", "Rope"}));
  EXPECT_EQ(report["rows"][1]["difference"], nullptr);
  EXPECT_EQ(report["rows"][2]["difference"], 2'000);
  EXPECT_FALSE(report.contains("unitQuantities"));

  auto csv = admin_call("commercial.export", {{"report", "inventory"}});
  ASSERT_TRUE(csv) << csv.error();
  EXPECT_NE((*csv)["csv"].get<std::string>().find("\"Nails\";\"Pièce\";\"0.000\";\"\";\"\";\"\"\r\n"),
            std::string::npos)
      << (*csv)["csv"];
  // A "from" date after the inventory's date filters it out.
  EXPECT_EQ(reply("commercial.report", {{"report", "inventory"}, {"from", "2025-03-01"}})["total"], 0);
}

// An archived product is still exported by default, giving 4 rows. In the ids list, a duplicate, a
// non-string entry and an unknown id each add nothing, leaving hammer, rope and retired.
TEST_F(ReportBuilder, ProductsExportKeepsListedIdsAndIgnoresTheReportName) {
  const std::string retired = add_product("Retired");
  archive("products", retired);
  struct Case {
    Json args;
    std::int64_t rows;
  };
  const Case cases[] = {
      {Json::object(), 4},
      {{{"report", "stock"}}, 4},
      {{{"ids", Json::array()}}, 4},
      {{{"ids", {hammer, rope, retired, hammer, 7, "missing"}}}, 3},
  };
  for (const auto& c : cases) {
    Json exported = reply("products.export", c.args);
    EXPECT_EQ(exported["rows"], c.rows) << c.args;
    const std::string csv = exported["csv"];
    EXPECT_TRUE(csv.starts_with("\"SKU\";\"Code-barres\";")) << c.args;
    // One header line plus one line per row, each ending in a newline.
    EXPECT_EQ(std::count(csv.begin(), csv.end(), '\n'), c.rows + 1) << c.args;
  }
  // More than 1000 ids, or arguments that are not an object, are refused; null arguments are
  // accepted.
  EXPECT_EQ(error_of("products.export", {{"ids", Json(std::vector<std::string>(1001, hammer))}}, admin),
            "INVALID_INPUT");
  EXPECT_EQ(error_of("products.export", Json::array(), admin), "INVALID_INPUT");
  EXPECT_TRUE(admin_call("products.export", nullptr));
}

TEST_F(ReportBuilder, ExportWritesTheCsvOnlyWhenAPathIsGiven) {
  const fs::path out = folder / "out";
  fs::create_directories(out);
  const std::string path = (out / "stock.csv").string();

  Json without_path = reply("commercial.export", {{"report", "valuation"}});
  EXPECT_EQ(without_path["rows"], 3);
  // Valuation: 12500 × 1000 = 12500000 thousandths of centimes, which is 12500 centimes, shown as
  // "125.00".
  EXPECT_TRUE(without_path["csv"].get<std::string>().find("\"125.00\"") != std::string::npos);
  EXPECT_EQ(count_audit("COMMERCIAL_EXPORTED"), 0);

  // Only a call with a path writes the file and adds an audit entry.
  Json written = reply("commercial.export", {{"path", path}});
  std::ifstream in(path, std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), written["csv"].get<std::string>());
  EXPECT_EQ(count_audit("COMMERCIAL_EXPORTED"), 1);

  EXPECT_EQ(error_of("commercial.export", {{"path", path}}, admin), "FILE_EXISTS");
  // Only a boolean true allows replacing; the string "true" does not.
  EXPECT_EQ(error_of("commercial.export", {{"path", path}, {"replace_existing", "true"}}, admin), "FILE_EXISTS");
  EXPECT_TRUE(admin_call("commercial.export", {{"path", path}, {"replace_existing", true}}));
  EXPECT_EQ(error_of("commercial.export", {{"path", (folder / "data" / "x.csv").string()}}, admin), "INVALID_PATH");
  EXPECT_EQ(error_of("commercial.export", {{"report", "nope"}, {"path", path}}, admin), "INVALID_INPUT");
  // The first write and the replacement; the refused calls add no audit entries.
  EXPECT_EQ(count_audit("COMMERCIAL_EXPORTED"), 2);
}

TEST_F(ReportBuilder, CatalogueOfMoreThanTheExportLimitIsRefusedEvenWhenNotExported) {
  // 3 products exist; add enough to reach exactly 100000.
  exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<99997) "
       "INSERT INTO products(id,sku,name,unit_id) SELECT 'bulk-'||i, 'BULK-'||i, 'Bulk '||i, 'piece' FROM n");
  // Exactly 100000 rows is still within the limit.
  EXPECT_EQ(reply("products.export", Json::object())["rows"], 100'000);
  exec("INSERT INTO products(id,sku,name,unit_id) VALUES('one-more','ONE-MORE','One more','piece')");
  EXPECT_EQ(error_of("products.export", Json::object(), admin), "EXPORT_LIMIT");
  // The catalog report is refused at the same size even though it writes no file.
  EXPECT_EQ(error_of("commercial.report", {{"report", "catalog"}}, admin), "EXPORT_LIMIT");
}

}  // namespace
}  // namespace depot::testing
