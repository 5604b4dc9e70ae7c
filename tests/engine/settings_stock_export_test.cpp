/*
 * Checks the stock CSV answered by reports.csv and the file written by reports.export, using
 * product texts that begin with characters a spreadsheet reads as formulas. The expected text
 * fixes the format. Cells are separated by semicolons, lines end in CRLF, and the header is
 * unquoted. Every data cell is quoted with inner quotes doubled, and an apostrophe goes before
 * cells starting with -, = or tab. Quantities are printed with three decimals. The export test
 * walks a list of target paths in order, and the last test shows a failed listing leaves no file.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "engine_fixture.hpp"

namespace depot::testing {
namespace {

namespace fs = std::filesystem;

// Cell texts that a spreadsheet would take for formulas, quotes, and the
// number formats of the stock CSV.
class StockCsv : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    set_up_admin();
    admin = sign_in("admin", kAdminPassword);
    // active is left to its default; the header-only test shows the warehouse then counts as
    // active.
    exec("INSERT INTO warehouses(id,name,code) VALUES('W1','Dépôt central','W1')");
    // P2 gets no balance row below, yet it is still listed, with quantity 0.000.
    exec("INSERT INTO products(id,sku,name,unit_id,purchase_price) VALUES"
         "('P1','-A1','=SUM(A1)','piece',1999),('P2','B2','Vis 3\" inox','piece',0),"
         "('P3','\tC3',' +1','piece',1000000000000)");
    // 12500 prints as 12.500 and 1 as 0.001.
    exec("INSERT INTO balances VALUES('P1','W1',12500),('P3','W1',1)");
  }
  static std::string read(const fs::path& path) {
    // Binary mode keeps the CRLF line ends byte for byte.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }
  std::string admin;
};

// The rows come in the same order whether sorted by sku or by name bytes. The leading space of "
// +1" gets no apostrophe, unlike the leading tab, - and =.
const char* const kExpectedCsv =
    "SKU;Produit;Dépôt;Quantité;Coût unitaire (centimes MAD)\r\n"
    "\"'\tC3\";\" +1\";\"Dépôt central\";\"0.001\";\"1000000000000\"\r\n"
    "\"'-A1\";\"'=SUM(A1)\";\"Dépôt central\";\"12.500\";\"1999\"\r\n"
    "\"B2\";\"Vis 3\"\" inox\";\"Dépôt central\";\"0.000\";\"0\"\r\n";

TEST_F(StockCsv, ReportsCsvAnswersTheGuardedText) {
  auto answer = call("reports.csv", {}, admin);
  ASSERT_TRUE(answer) << answer.error();
  EXPECT_EQ(*answer, (Json{{"csv", kExpectedCsv}}));
}

TEST_F(StockCsv, WithoutActivePairsOnlyTheHeader) {
  // With no active warehouse there is no product and warehouse pair, so only the header is left.
  exec("UPDATE warehouses SET active=0");
  auto answer = call("reports.csv", {}, admin);
  ASSERT_TRUE(answer) << answer.error();
  EXPECT_EQ((*answer)["csv"], "SKU;Produit;Dépôt;Quantité;Coût unitaire (centimes MAD)\r\n");
}

TEST_F(StockCsv, ExportWritesOnlyNewFilesOutsideTheDataFolder) {
  const fs::path data = state->data_dir;
  const fs::path out = folder / "out";
  fs::create_directories(out);
  fs::create_directories(data / "sub");
  fs::create_directories(folder / "data-old");
  fs::create_directory_symlink(data, folder / "link-to-data");
  fs::create_symlink(out / "elsewhere.csv", out / "dangling.csv");
  { std::ofstream(out / "existing.csv") << "keep me"; }

  struct Case {
    const char* what;
    std::string path;
    const char* error;
  };
  // The cases share one folder in order, so the second stock.csv is refused because the first
  // created it. A path into the data folder is refused whether it is direct, nested, reached
  // through a symlink or reached through "..".
  const Case cases[] = {
      {"a new file elsewhere", (out / "stock.csv").string(), ""},
      {"any name is accepted", (out / "stock.txt").string(), ""},
      {"a sibling named like the data folder", (folder / "data-old" / "stock.csv").string(), ""},
      {"the same file again", (out / "stock.csv").string(), "INVALID_PATH"},
      {"an existing file", (out / "existing.csv").string(), "INVALID_PATH"},
      {"a link, even dangling", (out / "dangling.csv").string(), "INVALID_PATH"},
      {"an existing folder", out.string(), "INVALID_PATH"},
      {"inside the data folder", (data / "stock.csv").string(), "INVALID_PATH"},
      {"beneath the data folder", (data / "sub" / "stock.csv").string(), "INVALID_PATH"},
      {"through a link into the data folder", (folder / "link-to-data" / "stock.csv").string(), "INVALID_PATH"},
      {"through .. back into the data folder", (data / "sub" / ".." / "stock.csv").string(), "INVALID_PATH"},
      {"a folder that does not exist", (out / "missing" / "stock.csv").string(), "INVALID_PATH"},
      {"a bare file name", "stock.csv", "INVALID_PATH"},
      {"the root", "/", "INVALID_PATH"},
  };
  std::int64_t exported = 0;
  for (const auto& c : cases) {
    auto answer = call("reports.export", {{"path", c.path}}, admin);
    // An accepted export maps to an empty error, so one comparison checks both outcomes.
    EXPECT_EQ(answer ? std::string() : answer.error(), c.error) << c.what;
    if (answer) {
      EXPECT_EQ(*answer, (Json{{"ok", true}})) << c.what;
      EXPECT_EQ(read(c.path), kExpectedCsv) << c.what;
      ++exported;
    }
    // Only successful exports add a REPORT_EXPORTED row.
    EXPECT_EQ(count_audit("REPORT_EXPORTED"), exported) << c.what;
  }
  // The refusals changed nothing: the existing file keeps its text, and nothing was created
  // through the dangling link, inside the data folder, or in the working directory for the bare
  // name.
  EXPECT_EQ(read(out / "existing.csv"), "keep me");
  EXPECT_FALSE(fs::exists(out / "elsewhere.csv"));
  EXPECT_FALSE(fs::exists(data / "stock.csv"));
  EXPECT_FALSE(fs::exists(data / "sub" / "stock.csv"));
  EXPECT_FALSE(fs::exists(fs::current_path() / "stock.csv"));
}

TEST_F(StockCsv, AFailedListingCreatesNoFile) {
  // A REAL purchase price makes the listing fail with STORAGE_ERROR before any file appears at the
  // target.
  exec("UPDATE products SET purchase_price=1.5 WHERE id='P2'");
  const fs::path target = folder / "stock.csv";
  EXPECT_EQ(error_of("reports.export", {{"path", target.string()}}, admin), "STORAGE_ERROR");
  EXPECT_FALSE(fs::exists(target));
}

}  // namespace
}  // namespace depot::testing
