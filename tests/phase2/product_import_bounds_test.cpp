// The product import takes what the catalogue form takes: at each field's
// bound, a value the import accepts saves back through catalog.save
// unchanged, and a value the import refuses the form refuses too. A product
// the import created is never one its form can no longer save.
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "phase2/phase2_fixture.hpp"
#include "phase2/product_import_files.hpp"

namespace depot::testing {
namespace {

enum Cell : std::size_t {
  kSku,
  kBarcode,
  kName,
  kPurchasePrice = 5,
  kSalePrice,
  kMinimumStock,
  kReorderThreshold,
  kNotes = 10
};

// The form's key for each cell that the cases vary.
constexpr std::array<const char*, 11> kKeys{"sku",        "barcode",       "name",
                                             "",           "",              "purchase_price",
                                             "sale_price", "minimum_stock", "reorder_threshold",
                                             "",           "notes"};

// One row as a spreadsheet writes it: every field quoted.
std::string quoted_file(const std::array<std::string, 11>& cells) {
  std::string row;
  for (const std::string& cell : cells) row += (row.empty() ? "\"" : ";\"") + cell + "\"";
  return product_import_csv({row});
}

struct BoundCase {
  const char* label;
  Cell cell;
  std::string text;  // the cell's text in the file
  Json value;        // the same value as the form sends it
  const char* refusal = nullptr;  // the import's code for the row; none when accepted
};

class ProductImportBounds : public Phase2Test, public ::testing::WithParamInterface<BoundCase> {};

TEST_P(ProductImportBounds, ImportAndFormAgree) {
  const BoundCase& c = GetParam();
  std::array<std::string, 11> cells{"S-1", "", "n", "", "pc", "1.00", "2.00", "0.000", "0.000", "1", "note"};
  cells[c.cell] = c.text;
  Json record{{"sku", "S-1"}, {"name", "n"}, {"unit_id", "piece"}, {"purchase_price", 100}, {"sale_price", 200},
              {"notes", "note"}};
  record[kKeys[c.cell]] = c.value;

  auto imported = admin_call("products.import", {{"csv", quoted_file(cells)}, {"policy", "skip"}, {"confirmed", true}});
  ASSERT_TRUE(imported) << imported.error();
  if (c.refusal != nullptr) {
    EXPECT_EQ((*imported)["errors"], Json::array({{{"row", 2}, {"error", c.refusal}}})) << imported->dump();
    EXPECT_EQ(error_of("catalog.save", {{"entity", "products"}, {"record", record}}, admin), "INVALID_INPUT");
    return;
  }
  ASSERT_EQ((*imported)["created"], 1) << imported->dump();
  const Json before = stored_products(state->connection);
  ASSERT_EQ(before.size(), 1u);
  for (const auto& [key, value] : record.items()) EXPECT_EQ(before[0][key], value) << key;

  // The form sends the whole row back; saved unchanged, the row stays as it was.
  auto saved = admin_call("catalog.save", {{"entity", "products"}, {"record", before[0]}});
  ASSERT_TRUE(saved) << saved.error();
  EXPECT_EQ(stored_products(state->connection), before);
}

INSTANTIATE_TEST_SUITE_P(
    Fields, ProductImportBounds,
    ::testing::Values(BoundCase{"SkuOf80Bytes", kSku, std::string(80, 'S'), std::string(80, 'S')},
                      BoundCase{"SkuOf81Bytes", kSku, std::string(81, 'S'), std::string(81, 'S'),
                                "INVALID_INPUT"},
                      BoundCase{"NameOf200Bytes", kName, std::string(200, 'N'), std::string(200, 'N')},
                      BoundCase{"NameOf201Bytes", kName, std::string(201, 'N'), std::string(201, 'N'),
                                "INVALID_INPUT"},
                      BoundCase{"BarcodeOf200Bytes", kBarcode, std::string(200, '7'), std::string(200, '7')},
                      BoundCase{"BarcodeOf201Bytes", kBarcode, std::string(201, '7'), std::string(201, '7'),
                                "INVALID_INPUT"},
                      BoundCase{"LargestPurchasePrice", kPurchasePrice, "10000000000.00", 1'000'000'000'000},
                      BoundCase{"PurchasePriceAboveTheLargest", kPurchasePrice, "10000000000.01",
                                1'000'000'000'001, "INVALID_NUMBER"},
                      BoundCase{"LargestSalePrice", kSalePrice, "10000000000", 1'000'000'000'000},
                      BoundCase{"LargestMinimumStock", kMinimumStock, "1000000000.000", 1'000'000'000'000},
                      BoundCase{"MinimumStockAboveTheLargest", kMinimumStock, "1000000000.001",
                                1'000'000'000'001, "INVALID_NUMBER"},
                      BoundCase{"LargestReorderThreshold", kReorderThreshold, "1000000000", 1'000'000'000'000},
                      BoundCase{"NotesOf2000Bytes", kNotes, std::string(2000, 'x'), std::string(2000, 'x')}),
    [](const auto& info) { return std::string(info.param.label); });

}  // namespace
}  // namespace depot::testing
