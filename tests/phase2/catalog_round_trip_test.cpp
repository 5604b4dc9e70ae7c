// A product saved through the catalogue, exported and imported back under
// "update" comes back as it was: the export's formula guard comes off again,
// a note that fills its 2,000 bytes still fits once guarded, and what the
// catalogue keeps in a note (tabs, line breaks) the import keeps too.
#include <gtest/gtest.h>

#include <string>

#include "engine/helpers.hpp"
#include "phase2/phase2_fixture.hpp"
#include "phase2/product_import_files.hpp"

namespace depot::testing {
namespace {

struct RoundTripCase {
  const char* label;
  Json product;  // over a plain product "RT-1" named "Article"
};

class CatalogRoundTrip : public Phase2Test, public ::testing::WithParamInterface<RoundTripCase> {};

TEST_P(CatalogRoundTrip, ExportImportsBackUnchanged) {
  Json record = {{"sku", "RT-1"}, {"name", "Article"}, {"unit_id", "piece"}, {"purchase_price", 1250}};
  record.update(GetParam().product);
  const std::string id = save("products", record);
  ASSERT_FALSE(id.empty());
  const Json before = stored_products(state->connection);
  ASSERT_EQ(before.size(), 1u);

  auto exported = admin_call("products.export", {{"ids", {id}}});
  ASSERT_TRUE(exported) << exported.error();
  const Json csv = (*exported)["csv"];

  auto preview = admin_call("products.preview", {{"csv", csv}, {"policy", "update"}});
  ASSERT_TRUE(preview) << preview.error();
  ASSERT_EQ((*preview)["rows"].size(), 1u);
  const Json& row = (*preview)["rows"][0];
  ASSERT_EQ(row["action"], "update") << row.dump();
  EXPECT_EQ(row["record"]["id"], id);

  auto imported = admin_call("products.import", {{"csv", csv}, {"policy", "update"}, {"confirmed", true}});
  ASSERT_TRUE(imported) << imported.error();
  EXPECT_EQ((*imported)["created"], 0);
  EXPECT_EQ((*imported)["updated"], 1);
  EXPECT_EQ((*imported)["errors"], Json::array());
  EXPECT_EQ(stored_products(state->connection), before);
}

INSTANTIATE_TEST_SUITE_P(
    Products, CatalogRoundTrip,
    ::testing::Values(
        RoundTripCase{"NoteOf2000BytesStartingWithMinus", {{"notes", "-" + std::string(1999, 'x')}}},
        RoundTripCase{"NoteOf2000BytesStartingWithAtSign", {{"notes", "@" + std::string(1999, 'x')}}},
        RoundTripCase{"GuardedLookingNoteOf2000Bytes", {{"notes", "'-" + std::string(1998, 'x')}}},
        RoundTripCase{"SkuWithApostropheBeforeMinus", {{"sku", "'-A1"}}},
        RoundTripCase{"SkuWithTwoApostrophesBeforeEquals", {{"sku", "''=B2"}}},
        RoundTripCase{"BarcodeWithApostropheBeforePlus", {{"barcode", "'+2126001"}}},
        RoundTripCase{"NameWithApostropheBeforeBlankAndAtSign", {{"name", "' @nom"}}},
        RoundTripCase{"NoteWithTabAndWindowsLineBreak", {{"notes", "rayon\t3\r\nhaut"}}},
        RoundTripCase{"NoteWithLineFeedAndLoneCarriageReturn", {{"notes", "a\nb\rc"}}},
        RoundTripCase{"FormulaNoteWithTab", {{"notes", "=A1\tB1"}}}),
    [](const auto& info) { return std::string(info.param.label); });

// Only the export's own apostrophe before a formula lets a notes cell run one
// byte over the limit; every other over-long cell still refuses the file.
class CatalogImportLimit : public Phase2Test {};

TEST_F(CatalogImportLimit, OverLongCellsNotMadeByTheGuardRefuseTheFile) {
  auto template_reply = admin_call("products.template");
  ASSERT_TRUE(template_reply) << template_reply.error();
  const std::string text = (*template_reply)["csv"];
  const std::string header = text.substr(0, text.find("\r\n") + 2);
  const std::string notes_cells[] = {
      "-" + std::string(2000, 'x'),    // a formula sign but no apostrophe
      "'" + std::string(2000, 'x'),    // an apostrophe before no formula
      "'-" + std::string(2000, 'x'),   // guarded, but 2001 bytes without it
      "' " + std::string(1999, 'x'),   // an apostrophe before a blank
  };
  for (const std::string& notes : notes_cells) {
    const std::string csv = header + "RT-1;;Article;;pc;1;1;0;0;1;\"" + notes + "\"\r\n";
    EXPECT_EQ(error_of("products.preview", {{"csv", csv}, {"policy", "update"}}, admin), "INVALID_CSV")
        << notes.substr(0, 3);
  }
}

}  // namespace
}  // namespace depot::testing
