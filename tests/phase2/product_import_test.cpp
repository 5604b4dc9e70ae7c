/*
 * Tests the engine's product CSV import end to end. products.preview judges each row without
 * writing, products.import applies the rows under a policy once confirmed, and products.template
 * produces a sample file. The ProductImport fixture builds a small catalogue with SQL and stock
 * movements made through stock.post, then signs in as admin; every helper sends that token.
 * Parameterised suites cover refusals of the whole file and the verdict given to each row.
 * Standalone tests check the stored values, partial and total failures, permissions, the template
 * file, and a round trip through products.export.
 */
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "database/single_row.hpp"
#include "engine/engine_fixture.hpp"
#include "engine/helpers.hpp"
#include "phase2/product_import_files.hpp"

namespace depot::testing {
namespace {

// Used both as a whole line and sliced with substr to build broken headers.
const std::string& kHeader = kProductImportHeader;
// Prepends the import header to the rows, so csv_of({}) is a file that holds only the header.
std::string csv_of(const std::vector<std::string>& rows) { return product_import_csv(rows); }

// A catalogue written with SQL: warehouse W1; categories Outils (active) and
// Ancienne (archived); unit "bt" archived; products P1 VIS-01/111 (piece, no
// maximum), P2 ECROU-02/222 (piece, maximum 10000), P3 OLD-03 (archived), P4
// STOCK-04 (piece, 5 units in W1) and P5 HIST-05 (piece, moved in and out).
class ProductImport : public EngineTest {
 protected:
  // The base SetUp must run first, and set_up_admin must come before sign_in because the token is
  // taken from that account.
  void SetUp() override {
    EngineTest::SetUp();
    set_up_admin();
    token = sign_in("admin", kAdminPassword);
    exec("INSERT INTO warehouses(id,name,code) VALUES('W1','Principal','W1')");
    exec("INSERT INTO categories(id,name,active) VALUES('C1','Outils',1),('C2','Ancienne',0)");
    exec("UPDATE units SET active=0 WHERE id='boite'");
    exec("INSERT INTO products(id,sku,barcode,name,unit_id,maximum_stock,description,active) VALUES"
         "('P1','VIS-01','111','Vis','piece',NULL,'',1),('P2','ECROU-02','222','Ecrou','piece',10000,'gardée',1),"
         "('P3','OLD-03',NULL,'Ancien','piece',NULL,'',0),('P4','STOCK-04',NULL,'Stocké','piece',NULL,'',1),"
         "('P5','HIST-05',NULL,'Historique','piece',NULL,'',1)");
    // Quantities travel in thousandths: 5000 is the 5 units of the catalogue comment, as the
    // reorder cell "5" read as 5000 further down also shows.
    post("entry", "P4", 5000);
    // P5 ends with zero stock but with a movement history, which separates the "has history" check
    // (unit change) from the "has stock" check (archiving).
    post("entry", "P5", 2000);
    post("exit", "P5", 2000);
  }

  void post(const std::string& kind, const std::string& product, std::int64_t quantity) {
    auto posted = call("stock.post",
                       {{"kind", kind}, {"date", "2025-03-14"}, {"warehouse_id", "W1"}, {"reason", "test"},
                        {"lines", Json::array({{{"product_id", product}, {"quantity", quantity}}})}},
                       token);
    ASSERT_TRUE(posted) << posted.error();
  }

  // A null policy is left out of the arguments so the engine's default applies; the header-only
  // preview shows that default is "skip".
  EngineResult preview(const std::string& csv, Json policy = nullptr) {
    Json args{{"csv", csv}};
    if (!policy.is_null()) args["policy"] = policy;
    return call("products.preview", args, token);
  }

  // Always sends confirmed as true; ImportNeedsTheConfirmation covers the other values.
  EngineResult import(const std::string& csv, const std::string& policy) {
    return call("products.import", {{"csv", csv}, {"policy", policy}, {"confirmed", true}}, token);
  }

  std::string product_text(const std::string& sku, const std::string& column) {
    auto value = database::query_single_row<std::string>(
        state->connection, "SELECT COALESCE(CAST(" + column + " AS TEXT),'<null>') FROM products WHERE sku=?1", {sku});
    EXPECT_TRUE(value && *value) << sku << "." << column;
    return value && *value ? std::get<0>(**value) : std::string("<none>");
  }

  std::string token;
};

// --- File-level checks -------------------------------------------------------

struct FileCase {
  const char* name;
  // Json rather than a string, so a CSV that is not text can be sent.
  Json csv;
  // Null means the policy key is omitted.
  Json policy;
  const char* code;
};

class ProductImportFile : public ProductImport, public ::testing::WithParamInterface<FileCase> {};

// Both operations must refuse with the same code, and neither may leave a PRODUCT_IMPORT audit
// row.
TEST_P(ProductImportFile, RefusesTheWholeCall) {
  const FileCase& c = GetParam();
  Json args{{"csv", c.csv}};
  if (!c.policy.is_null()) args["policy"] = c.policy;
  EXPECT_EQ(error_of("products.preview", args, token), c.code);
  args["confirmed"] = true;
  EXPECT_EQ(error_of("products.import", args, token), c.code);
  EXPECT_EQ(count_audit("PRODUCT_IMPORT"), 0);
}

// The header is compared exactly: "sku" in lower case, an extra column, or the first 34 bytes
// replaced by the same labels with "Categorie" unaccented are all refused. Header errors are
// reported before policy errors.
INSTANTIATE_TEST_SUITE_P(
    Cases, ProductImportFile,
    ::testing::Values(
        FileCase{"CsvNotAString", 12, nullptr, "INVALID_INPUT"},
        FileCase{"EmptyText", "", nullptr, "INVALID_CSV"},
        FileCase{"BlankLinesOnly", "\r\n\r\n", nullptr, "INVALID_CSV"},
        FileCase{"HeaderLabelInOtherCase", "sku" + kHeader.substr(3) + "\n", nullptr, "INVALID_CSV"},
        FileCase{"HeaderWithOneColumnMore", kHeader + ";Extra\n", nullptr, "INVALID_CSV"},
        FileCase{"HeaderWithoutAccent", "SKU;Code-barres;Produit;Categorie" + kHeader.substr(34) + "\n", nullptr,
                 "INVALID_CSV"},
        FileCase{"MalformedQuoting", csv_of({"\"VIS-01\"x;;Vis;;pc;1;1;0;0;1;"}), nullptr, "INVALID_CSV"},
        FileCase{"PolicyWithCapital", csv_of({}), "Update", "INVALID_INPUT"},
        FileCase{"UnknownPolicy", csv_of({}), "replace", "INVALID_INPUT"},
        FileCase{"BadHeaderReportedBeforeBadPolicy", "SKU\n", "replace", "INVALID_CSV"}),
    [](const auto& info) { return info.param.name; });

// Spaces and tabs around header labels are tolerated. A header with no rows previews as an empty
// list under the default "skip".
TEST_F(ProductImport, HeaderOnlyPreviewsEmptyWithSurroundingBlanksAccepted) {
  std::string header = " SKU ;Code-barres;\tProduit" + kHeader.substr(std::string("SKU;Code-barres;Produit").size());
  auto reply = preview(header + "\n");
  ASSERT_TRUE(reply) << reply.error();
  EXPECT_EQ(*reply, (Json{{"policy", "skip"}, {"rows", Json::array()}}));
}

// --- Row verdicts ----------------------------------------------------------

struct Verdict {
  const char* action;
  // A code when the action is "reject".
  const char* error;  // nullptr for none
};

struct RowCase {
  const char* name;
  const char* policy;
  std::vector<std::string> rows;
  std::vector<Verdict> verdicts;
};

class ProductImportRows : public ProductImport, public ::testing::WithParamInterface<RowCase> {};

// Row numbers start at 2 because the header is row 1. A record is present exactly when the row is
// not rejected.
TEST_P(ProductImportRows, JudgeEachRow) {
  const RowCase& c = GetParam();
  auto reply = preview(csv_of(c.rows), c.policy);
  ASSERT_TRUE(reply) << reply.error();
  const Json& rows = (*reply)["rows"];
  ASSERT_EQ(rows.size(), c.verdicts.size()) << rows.dump();
  for (std::size_t i = 0; i < rows.size(); ++i) {
    SCOPED_TRACE(rows[i].dump());
    EXPECT_EQ(rows[i]["row"], i + 2);
    EXPECT_EQ(rows[i]["action"], c.verdicts[i].action);
    EXPECT_EQ(rows[i]["error"], c.verdicts[i].error ? Json(c.verdicts[i].error) : Json(nullptr));
    EXPECT_EQ(rows[i]["record"].is_null(), std::string(c.verdicts[i].action) == "reject");
  }
}

const Verdict kCreate{"create", nullptr};
const Verdict kUpdate{"update", nullptr};
const Verdict kSkip{"skip", nullptr};
// Builds a rejection carrying the given error code.
Verdict reject(const char* code) { return {"reject", code}; }

// Each row has 11 cells: SKU, barcode, name, category, unit, purchase price, sale price, minimum,
// reorder threshold, active, notes. Rows with 10 or 12 cells are rejected, but the rows after them
// are still judged. A 201-character SKU or barcode is rejected while 80 characters pass. A blank
// name is rejected. Tabs and line breaks are refused in names and barcodes but allowed in notes,
// where a NUL byte is still refused.
INSTANTIATE_TEST_SUITE_P(
    Cases, ProductImportRows,
    ::testing::Values(
        RowCase{"WrongCellCountRejectedOthersJudged",
                "skip",
                {"A;;Dix;;pc;1;1;0;0;1", "B;;Douze;;pc;1;1;0;0;1;;", "C;;Onze;;pc;1;1;0;0;1;"},
                {reject("INVALID_CSV"), reject("INVALID_CSV"), kCreate}},
        RowCase{"LengthsAndControlCharacters",
                "skip",
                {std::string(201, 'S') + ";;Nom;;pc;1;1;0;0;1;", "A;;  ;;pc;1;1;0;0;1;",
                 "B;" + std::string(201, '9') + ";Nom;;pc;1;1;0;0;1;", std::string(80, 'S') + ";;Nom;;pc;1;1;0;0;1;",
                 "C;;\"Tab\there\";;pc;1;1;0;0;1;", "D;;\"retour\rchariot\";;pc;1;1;0;0;1;",
                 "E;;Nom;;pc;1;1;0;0;1;\"ligne\nsuivante\"", "F;\"61\t1\";Nom;;pc;1;1;0;0;1;",
                 // A note keeps what the catalogue keeps in one: tabs and line breaks.
                 "G;;Nom;;pc;1;1;0;0;1;\"retour\r\nchariot\ttab\"", "H;;Nom;;pc;1;1;0;0;1;\"nul" + std::string(1, '\0') + "\""},
                {reject("INVALID_INPUT"), reject("INVALID_INPUT"), reject("INVALID_INPUT"), kCreate,
                 reject("INVALID_INPUT"), reject("INVALID_INPUT"), kCreate, reject("INVALID_INPUT"), kCreate,
                 reject("INVALID_INPUT")}},
        RowCase{"DuplicatesWithinTheFile",
                "skip",
                {"ab-1;X1;Un;;pc;1;1;0;0;1;", "AB-1;;Deux;;pc;1;1;0;0;1;", "X1;;Trois;;pc;1;1;0;0;1;",
                 "Q;x1;Quatre;;pc;1;1;0;0;1;"},
                {kCreate, reject("DUPLICATE_REFERENCE"), kCreate, reject("DUPLICATE_REFERENCE")}},
        RowCase{"RejectedRowStillReservesItsSku",
                "skip",
                {"Z-1;;Un;;inconnue;1;1;0;0;1;", "z-1;;Deux;;pc;1;1;0;0;1;"},
                {reject("INVALID_UNIT"), reject("DUPLICATE_REFERENCE")}},
        RowCase{"UnitAndCategoryLookUps",
                "skip",
                {"U1;;Un;;PC;1;1;0;0;1;", "U2;;Deux;;Pièce;1;1;0;0;1;", "U3;;Trois;;bt;1;1;0;0;1;",
                 "U4;;Quatre;;;1;1;0;0;1;", "U5;;Cinq;outils;pc;1;1;0;0;1;", "U6;;Six;Ancienne;pc;1;1;0;0;1;",
                 "U7;;Sept;Inconnue;pc;1;1;0;0;1;"},
                {kCreate, kCreate, reject("INVALID_UNIT"), reject("INVALID_UNIT"), kCreate,
                 reject("INVALID_CATEGORY"), reject("INVALID_CATEGORY")}},
        RowCase{"MatchesBySkuOrBarcode",
                "update",
                {"vis-01;;Vis;;pc;1;1;0;0;1;", "NOUVEAU;222;Ecrou;;pc;1;1;0;0;1;", "OLD-03;;Ancien;;pc;1;1;0;0;0;"},
                {kUpdate, kUpdate, kUpdate}},
        RowCase{"SkuAndBarcodeNameTwoProducts",
                "update",
                {"VIS-01;222;Vis;;pc;1;1;0;0;1;"},
                {reject("DUPLICATE_REFERENCE")}},
        RowCase{"TwoRowsForOneProduct",
                "skip",
                {"VIS-01;;Vis;;pc;1;1;0;0;1;", "AUTRE;111;Vis;;pc;1;1;0;0;1;"},
                {kSkip, reject("DUPLICATE_REFERENCE")}},
        RowCase{"PolicyNewSkipsMatches", "new", {"VIS-01;;Vis;;pc;1;1;0;0;1;"}, {kSkip}},
        RowCase{"ArchivedProductCountsAsMatch", "skip", {"OLD-03;;Ancien;;pc;1;1;0;0;1;"}, {kSkip}},
        RowCase{"ActiveCell",
                "skip",
                {"A1;;Un;;pc;1;1;0;0; oui ;", "A2;;Deux;;pc;1;1;0;0;Oui;", "A3;;Trois;;pc;1;1;0;0;yes;",
                 "A4;;Quatre;;pc;1;1;0;0;false;", "A5;;Cinq;;pc;1;1;0;0;;"},
                {kCreate, reject("INVALID_INPUT"), reject("INVALID_INPUT"), kCreate, reject("INVALID_INPUT")}},
        RowCase{"Numbers",
                "skip",
                {"N1;;Un;;pc;10,5;15;0;5;1;", "N2;;Deux;;pc;10.555;1;0;0;1;", "N3;;Trois;;pc;;1;0;0;1;",
                 "N4;;Quatre;;pc;1;1;0,0001;0;1;", "N5;;Cinq;;pc;1;1;0;-1;1;"},
                {kCreate, reject("INVALID_NUMBER"), reject("INVALID_NUMBER"), reject("INVALID_NUMBER"),
                 reject("INVALID_NUMBER")}},
        RowCase{"UnitChangeOfProductWithHistoryUnderUpdate",
                "update",
                {"HIST-05;;Historique;;kg;1;1;0;0;1;", "VIS-01;;Vis;;kg;1;1;0;0;1;"},
                {reject("REFERENCE_IN_USE"), kUpdate}},
        RowCase{"UnitChangeUnderSkip", "skip", {"HIST-05;;Historique;;kg;1;1;0;0;1;"}, {kSkip}},
        RowCase{"MinimumAboveStoredMaximum",
                "update",
                {"ECROU-02;;Ecrou;;pc;1;1;12;0;1;", "VIS-01;;Vis;;pc;1;1;12;0;1;"},
                {reject("INVALID_INPUT"), kUpdate}},
        RowCase{"MinimumEqualToMaximum",
                "update",
                {"ECROU-02;;Ecrou;;pc;1;1;10;0;1;"},
                {kUpdate}},
        RowCase{"UnreadableMinimumLeftToNumberCheck",
                "update",
                {"ECROU-02;;Ecrou;;pc;1;1;douze;0;1;"},
                {reject("INVALID_NUMBER")}},
        RowCase{"ArchivingAProductWithStockUnderUpdate",
                "update",
                {"STOCK-04;;Stocké;;pc;1;1;0;0;0;", "HIST-05;;Historique;;pc;1;1;0;0;0;"},
                {reject("REFERENCE_IN_USE"), kUpdate}},
        RowCase{"ArchivingAProductWithStockUnderSkip", "skip", {"STOCK-04;;Stocké;;pc;1;1;0;0;0;"},
                {reject("REFERENCE_IN_USE")}},
        RowCase{"ArchivingAProductWithStockUnderNew", "new", {"STOCK-04;;Stocké;;pc;1;1;0;0;non;"},
                {reject("REFERENCE_IN_USE")}}),
    [](const auto& info) { return info.param.name; });

// The record shows what would be stored. Cells are trimmed, a blank barcode becomes null, and
// names are resolved to ids ("Outils" to C1, "pc" to piece). Prices are in hundredths (10,5 to
// 1050), quantities in thousandths (0,125 to 125, 5 to 5000), and "oui" becomes 1. The second row
// carries the matched id P1 and the SKU exactly as written in the file.
TEST_F(ProductImport, RecordHoldsTheStoredValues) {
  auto reply = preview(csv_of({" N1 ; ;  Nouveau  ; Outils ; pc ;10,5;15;0,125;5; oui ;\"note\nsuite\"",
                               "vis-01;;Vis;;kg;0;0;0;0;0;"}),
                       "update");
  ASSERT_TRUE(reply) << reply.error();
  EXPECT_EQ((*reply)["policy"], "update");
  const Json& rows = (*reply)["rows"];
  EXPECT_EQ(rows[0]["record"], (Json{{"id", nullptr},
                                     {"sku", "N1"},
                                     {"barcode", nullptr},
                                     {"name", "Nouveau"},
                                     {"category_id", "C1"},
                                     {"unit_id", "piece"},
                                     {"purchase_price", 1050},
                                     {"sale_price", 1500},
                                     {"minimum_stock", 125},
                                     {"reorder_threshold", 5000},
                                     {"active", 1},
                                     {"notes", "note\nsuite"}}));
  EXPECT_EQ(rows[1]["record"]["id"], "P1");
  EXPECT_EQ(rows[1]["record"]["sku"], "vis-01");
  EXPECT_EQ(rows[1]["record"]["unit_id"], "kg");
  EXPECT_EQ(rows[1]["record"]["active"], 0);
}

// Even under "update", a preview neither renames VIS-01 nor adds N1, so the five seeded products
// remain.
TEST_F(ProductImport, PreviewWritesNothing) {
  ASSERT_TRUE(preview(csv_of({"N1;;Nouveau;;pc;1;1;0;0;1;", "VIS-01;;Renommée;;pc;1;1;0;0;1;"}), "update"));
  EXPECT_EQ(product_text("VIS-01", "name"), "Vis");
  auto count = database::query_count(state->connection, "SELECT count(*) FROM products", {});
  ASSERT_TRUE(count);
  EXPECT_EQ(*count, 5);
}

// --- Import --------------------------------------------------------------

TEST_F(ProductImport, ImportNeedsTheConfirmation) {
  // Only the JSON value true counts as confirmation; a null, the text "true", 1 and false are all
  // refused.
  for (const Json& confirmed : {Json(nullptr), Json("true"), Json(1), Json(false)}) {
    Json args{{"csv", csv_of({"N1;;Nouveau;;pc;1;1;0;0;1;"})}};
    if (!confirmed.is_null()) args["confirmed"] = confirmed;
    EXPECT_EQ(error_of("products.import", args, token), "CONFIRM_REQUIRED") << confirmed.dump();
  }
  // Arguments that are not an object fail the confirmation check first.
  EXPECT_EQ(error_of("products.import", Json::array(), token), "CONFIRM_REQUIRED");
  EXPECT_EQ(count_audit("PRODUCT_IMPORT"), 0);
}

// A header-only import still writes one audit row, whose details are compact JSON with sorted keys
// and whose actor is set.
TEST_F(ProductImport, HeaderOnlyImportCountsNothingAndIsAudited) {
  auto reply = import(csv_of({}), "skip");
  ASSERT_TRUE(reply) << reply.error();
  EXPECT_EQ(*reply, (Json{{"created", 0}, {"updated", 0}, {"skipped", 0}, {"rejected", 0}, {"errors", Json::array()}}));
  auto details = database::query_single_row<std::string, std::string>(
      state->connection, "SELECT details, actor_id FROM audit_logs WHERE action='PRODUCT_IMPORT'", {});
  ASSERT_TRUE(details && *details);
  EXPECT_EQ(std::get<0>(**details), R"({"created":0,"errors":[],"rejected":0,"skipped":0,"updated":0})");
  EXPECT_FALSE(std::get<1>(**details).empty());
}

TEST_F(ProductImport, ImportWritesCreatesAndUpdatesAndReportsTheRest) {
  // Sets columns the file does not carry, to show that an update keeps them.
  exec("UPDATE products SET description='à garder', default_warehouse_id='W1' WHERE id='P2'");
  // Expected outcome: N1 is created; ECROU-02 (no movements, so the unit change is allowed),
  // HIST-05 and OLD-03 are updated; N2 is rejected as row 4 because its unit is unknown.
  auto reply = import(csv_of({"N1;999;Nouveau;Outils;pc;10,5;15;0,125;5;oui;\"note\nsuite\"",
                              "ECROU-02;;Ecrou neuf;;kg;2;3;4;5;1;révisé", "N2;;Sans unité;;inconnue;1;1;0;0;1;",
                              "HIST-05;;Historique;;pc;1;1;0;0;1;", "OLD-03;;Ancien;;pc;1;1;0;0;1;"}),
                      "update");
  ASSERT_TRUE(reply) << reply.error();
  EXPECT_EQ(*reply, (Json{{"created", 1},
                          {"updated", 3},
                          {"skipped", 0},
                          {"rejected", 1},
                          {"errors", Json::array({{{"row", 4}, {"error", "INVALID_UNIT"}}})}}));

  // An update replaces the file's columns and keeps the others.
  const std::vector<std::array<std::string, 3>> stored{
      {"N1", "barcode", "999"},         {"N1", "category_id", "C1"},
      {"N1", "purchase_price", "1050"}, {"N1", "minimum_stock", "125"},
      {"N1", "notes", "note\nsuite"},   {"N1", "length(id)", "36"},
      {"ECROU-02", "name", "Ecrou neuf"}, {"ECROU-02", "unit_id", "kg"},
      {"ECROU-02", "barcode", "<null>"},  {"ECROU-02", "description", "à garder"},
      {"ECROU-02", "maximum_stock", "10000"}, {"ECROU-02", "default_warehouse_id", "W1"},
      {"OLD-03", "active", "1"}};
  // A blank barcode cell clears the stored 222 to NULL, OLD-03 is restored to active, and a new
  // product receives a 36-character id.
  for (const auto& [sku, column, expected] : stored) {
    EXPECT_EQ(product_text(sku, column), expected) << sku << "." << column;
  }
  EXPECT_EQ(count_audit("PRODUCT_IMPORT"), 1);
}

// Under "skip" the matched VIS-01 keeps its name while the new row is still created.
TEST_F(ProductImport, SkipPolicyLeavesMatchesAlone) {
  auto reply = import(csv_of({"VIS-01;;Renommée;;pc;1;1;0;0;1;", "N1;;Nouveau;;pc;1;1;0;0;1;"}), "skip");
  ASSERT_TRUE(reply) << reply.error();
  EXPECT_EQ((*reply)["skipped"], 1);
  EXPECT_EQ((*reply)["created"], 1);
  EXPECT_EQ(product_text("VIS-01", "name"), "Vis");
}

// A write refused by the database (here a UNIQUE failure raised on one SKU)
// rejects that row only; the rows around it are committed.
TEST_F(ProductImport, FailedWriteRejectsItsRowOnly) {
  // The TEMP trigger exists on this connection only. The UNIQUE-style message is reported for that
  // row as DUPLICATE_REFERENCE.
  exec("CREATE TEMP TRIGGER refuse_boom BEFORE INSERT ON products WHEN NEW.sku='BOOM' BEGIN "
       "SELECT RAISE(ABORT,'UNIQUE constraint failed: products.barcode'); END");
  auto reply = import(csv_of({"N1;;Un;;pc;1;1;0;0;1;", "BOOM;555;Deux;;pc;1;1;0;0;1;", "N3;;Trois;;pc;1;1;0;0;1;"}),
                      "skip");
  ASSERT_TRUE(reply) << reply.error();
  EXPECT_EQ(*reply, (Json{{"created", 2},
                          {"updated", 0},
                          {"skipped", 0},
                          {"rejected", 1},
                          {"errors", Json::array({{{"row", 3}, {"error", "DUPLICATE_REFERENCE"}}})}}));
  auto count = database::query_count(state->connection, "SELECT count(*) FROM products WHERE sku IN('N1','N3')", {});
  ASSERT_TRUE(count);
  EXPECT_EQ(*count, 2);
}

// A failure that ends the call rolls back every row written before it.
TEST_F(ProductImport, FailedAuditRollsEverythingBack) {
  // The audit insert comes after the product writes, so refusing it shows that rows and audit are
  // committed together or not at all.
  exec("CREATE TEMP TRIGGER refuse_audit BEFORE INSERT ON audit_logs WHEN NEW.action='PRODUCT_IMPORT' BEGIN "
       "SELECT RAISE(ABORT,'disk trouble'); END");
  EXPECT_EQ(error_of("products.import",
                     {{"csv", csv_of({"N1;;Un;;pc;1;1;0;0;1;"})}, {"policy", "skip"}, {"confirmed", true}}, token),
            "STORAGE_ERROR");
  auto count = database::query_count(state->connection, "SELECT count(*) FROM products WHERE sku='N1'", {});
  ASSERT_TRUE(count);
  EXPECT_EQ(*count, 0);
}

TEST_F(ProductImport, OperatorWithoutThePermissionIsRefused) {
  // This role can view products but not import them, so both calls are refused.
  add_role("viewer", "Lecteur", R"(["products.view"])");
  add_user("U2", "lecteur", "viewer");
  const std::string viewer = sign_in("lecteur", "motdepasse-user");
  EXPECT_EQ(error_of("products.preview", {{"csv", csv_of({})}}, viewer), "FORBIDDEN");
  EXPECT_EQ(error_of("products.import", {{"csv", csv_of({})}, {"confirmed", true}}, viewer), "FORBIDDEN");
}

// --- Template ------------------------------------------------------------

const std::string kTemplate = kHeader + "\r\nEXEMPLE-001;;Produit exemple;;pc;10.00;15.00;0;5;1;\r\n";

// Read in binary mode so the template's CRLF line ends are compared exactly.
std::string file_text(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Without a path, the CSV comes back in the reply and no export is audited.
TEST_F(ProductImport, TemplateWithoutPathWritesNoFile) {
  auto reply = call("products.template", Json::object(), token);
  ASSERT_TRUE(reply) << reply.error();
  EXPECT_EQ(*reply, (Json{{"csv", kTemplate}}));
  EXPECT_EQ(count_audit("COMMERCIAL_EXPORTED"), 0);
}

// Writing to a path is audited as COMMERCIAL_EXPORTED. The preview then accepts the template's dot
// decimals and creates its example row.
TEST_F(ProductImport, TemplateIsWrittenToANewFileAndTheImportReadsIt) {
  const auto path = folder / "modele.csv";
  auto reply = call("products.template", {{"path", path.string()}}, token);
  ASSERT_TRUE(reply) << reply.error();
  EXPECT_EQ(file_text(path), kTemplate);
  EXPECT_EQ(count_audit("COMMERCIAL_EXPORTED"), 1);

  auto previewed = preview(kTemplate);
  ASSERT_TRUE(previewed) << previewed.error();
  EXPECT_EQ((*previewed)["rows"][0]["action"], "create");
}

// replace_existing must be the boolean true; the text "true" leaves FILE_EXISTS and the old
// content in place.
TEST_F(ProductImport, TemplateReplacesAFileOnlyWhenAsked) {
  const auto path = folder / "modele.csv";
  { std::ofstream(path) << "ancien"; }
  EXPECT_EQ(error_of("products.template", {{"path", path.string()}, {"replace_existing", "true"}}, token),
            "FILE_EXISTS");
  EXPECT_EQ(file_text(path), "ancien");
  ASSERT_TRUE(call("products.template", {{"path", path.string()}, {"replace_existing", true}}, token));
  EXPECT_EQ(file_text(path), kTemplate);
}

// The apostrophe that the export puts before a formula-looking cell comes off
// again on import: exported, then imported under "update", the catalogue is
// what it was and nothing is created.
TEST_F(ProductImport, AnExportedCatalogueImportsBackUnchanged) {
  // Category names, SKUs, barcodes, names and notes starting with +, -, = or @, plus a note that
  // already begins with an apostrophe, make up the cells the export has to protect.
  exec("INSERT INTO categories(id,name) VALUES('C3','+Plus')");
  exec("INSERT INTO products(id,sku,barcode,name,category_id,unit_id,description,active,notes) VALUES"
       "('F1','-REF','+2126001','=SUM(A1)','C3','piece','',1,'@note'),"
       "('F2','@AT',NULL,'-10%','C1','piece','',1,'''quoted'),('F3','=1','=2','Plain','C1','piece','',1,'')");
  const auto catalogue = [&] { return stored_products(state->connection); };
  const Json before = catalogue();
  auto exported = call("products.export", Json::object(), token);
  ASSERT_TRUE(exported) << exported.error();
  // The export writes -REF as the quoted cell "'-REF".
  ASSERT_NE((*exported)["csv"].get<std::string>().find("\"'-REF\""), std::string::npos);

  auto imported = import((*exported)["csv"], "update");
  ASSERT_TRUE(imported) << imported.error();
  EXPECT_EQ((*imported)["created"], 0);
  EXPECT_EQ((*imported)["errors"], Json::array());
  // Comparing the whole stored catalogue shows that each added apostrophe was removed and the one
  // already stored was kept.
  EXPECT_EQ(catalogue(), before);
}

}  // namespace
}  // namespace depot::testing
