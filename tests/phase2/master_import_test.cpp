/*
 * Tests the CSV import of categories, warehouses, suppliers and clients through the engine's
 * preview and import operations. The fixture stores one record of each kind. Its helpers either
 * preview a file or import it by previewing first and sending back that preview's review hash,
 * which the import needs. Parameterised suites cover whole-file refusals, header recognition and
 * per-row verdicts. The remaining tests cover the review hash, import counts and audit, rollback,
 * templates and permissions.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/helpers.hpp"
#include "lib/request_command.hpp"
#include "phase2_fixture.hpp"

namespace depot::testing {
namespace {

// Every line, the last included, ends in CRLF, so csv_of("Nom", {"x"}) gives "Nom\r\nx\r\n".
std::string csv_of(const std::string& header, const std::vector<std::string>& rows) {
  std::string text = header + "\r\n";
  for (const std::string& row : rows) text += row + "\r\n";
  return text;
}

// Stored records: category Outils (C1); warehouse "C-Depot" holding stock;
// supplier Atlas (with ICE, contact Karim); client "Client Un" without ICE
// (contact Samir).
class MasterImport : public Phase2Test {
 protected:
  // The posted entry leaves 5000 units in the warehouse, which is what makes deactivating it
  // through an update fail with REFERENCE_IN_USE.
  void SetUp() override {
    Phase2Test::SetUp();
    // The category's stored name "Outils" is what the rows "  OUTILS " and "outils" match, and its
    // notes let the update test see them replaced.
    exec("INSERT INTO categories(id,name,notes) VALUES('C1','Outils','gardée')");
    warehouse = add_warehouse("Depot");
    const std::string product = add_product("Vis");
    post("entry", warehouse, {{product, 5000}}, "2025-03-14");
    // This 15-digit ICE is reused on purpose by rows that must be recognised as Atlas or must
    // collide with it.
    exec("INSERT INTO suppliers(id,name,ice,phone,email,address,contact) VALUES"
         "('S1','Atlas','001234567000089','0522','a@atlas.ma','Rue 1','Karim')");
    exec("INSERT INTO clients(id,name,phone,address,contact) VALUES('K1','Client Un','0600','Av 2','Samir')");
  }

  // A null policy leaves the key out, so the engine's default applies; the review-hash test shows
  // that default is "skip".
  EngineResult preview(const std::string& entity, const std::string& csv, Json policy = nullptr) {
    Json args{{"csv", csv}};
    if (!policy.is_null()) args["policy"] = policy;
    return admin_call(entity + ".preview", args);
  }

  // The preview's single row.
  Json only_row(const std::string& entity, const std::string& csv, Json policy = nullptr) {
    // Gives null when the call fails, so the checks that follow fail instead of reading a missing
    // reply.
    auto reply = preview(entity, csv, std::move(policy));
    EXPECT_TRUE(reply) << reply.error();
    if (!reply) return nullptr;
    EXPECT_EQ((*reply)["rows"].size(), 1U);
    return (*reply)["rows"][0];
  }

  // Reviews, then imports with the review's hash.
  EngineResult import(const std::string& entity, const std::string& csv, const std::string& policy) {
    // A failed preview is returned as is; otherwise the import repeats the same csv and policy,
    // because the review hash is only accepted for the file and policy it was made from.
    auto reviewed = preview(entity, csv, policy);
    if (!reviewed) return reviewed;
    return admin_call(entity + ".import", {{"csv", csv},
                                           {"policy", policy},
                                           {"review_hash", (*reviewed)["review_hash"]},
                                           {"confirmed", true}});
  }

  // The first column of the query's first row.
  Json text(const std::string& sql) {
    auto rows = query_json(state->connection, sql, {});
    EXPECT_TRUE(rows && !rows->empty()) << sql;
    return rows && !rows->empty() ? rows->front().begin().value() : Json("<none>");
  }

  std::string warehouse;
};

// --- File-level checks -------------------------------------------------------

struct FileCase {
  const char* name;
  const char* entity;
  // Held as Json so that a non-string value such as 12 can be sent as the csv.
  Json csv;
  Json policy;
  const char* code;
};

class MasterImportFile : public MasterImport, public ::testing::WithParamInterface<FileCase> {};

// These errors come back from the preview call itself instead of from a row verdict.
TEST_P(MasterImportFile, RefusesTheWholeCall) {
  const FileCase& c = GetParam();
  Json args{{"csv", c.csv}};
  if (!c.policy.is_null()) args["policy"] = c.policy;
  EXPECT_EQ(error_of(std::string(c.entity) + ".preview", args, admin), c.code);
}

// "Update" with a capital is refused as INVALID_INPUT even though the header is also unknown, so
// the policy is checked before the header; the other cases show an unknown, empty or repeated
// column, or a missing name or code column, as MASTER_HEADERS.
INSTANTIATE_TEST_SUITE_P(
    Cases, MasterImportFile,
    ::testing::Values(FileCase{"CsvNotAString", "categories", 12, nullptr, "INVALID_INPUT"},
                      FileCase{"HeaderOnly", "categories", "Nom;Actif\r\n", nullptr, "INVALID_CSV"},
                      FileCase{"MalformedQuoting", "categories", "Nom\r\n\"a\"b\r\n", nullptr, "INVALID_CSV"},
                      FileCase{"PolicyWithCapitalBeforeBadHeader", "categories", "Inconnu\r\nx\r\n", "Update",
                               "INVALID_INPUT"},
                      FileCase{"UnknownColumn", "categories", "Nom;Couleur\r\nx;y\r\n", nullptr, "MASTER_HEADERS"},
                      FileCase{"EmptyHeaderCell", "categories", "Nom;\r\nx;y\r\n", nullptr, "MASTER_HEADERS"},
                      FileCase{"EmailTwice", "suppliers", "Nom;Email;email\r\nx;a@b;a@b\r\n", nullptr,
                               "MASTER_HEADERS"},
                      FileCase{"NoName", "clients", "ICE;Adresse\r\n001234567000089;x\r\n", nullptr,
                               "MASTER_HEADERS"},
                      FileCase{"WarehouseWithoutCode", "warehouses", "Nom;Adresse\r\nx;y\r\n", nullptr,
                               "MASTER_HEADERS"}),
    [](const auto& info) { return info.param.name; });

struct HeaderCase {
  const char* name;
  const char* entity;
  const char* header;
};

class MasterImportHeader : public MasterImport, public ::testing::WithParamInterface<HeaderCase> {};

// Each header names the name column first and the notes column second;
// parties get an ICE column for their identity.
TEST_P(MasterImportHeader, RecognisesTheColumns) {
  const HeaderCase& c = GetParam();
  const std::string entity = c.entity;
  std::string header = c.header;
  // The cells follow the header order in each case: name, then notes, then the code for warehouses
  // and the ICE for parties.
  std::string row = "Nouveau;Remarque";
  if (entity == "warehouses") row += ";NV";
  if (entity == "suppliers" || entity == "clients") {
    header += ";ICE";
    // This ICE is not the stored one, so the party row is new and its verdict must be "create".
    row += ";009876543000001";
  }
  const Json verdict = only_row(entity, csv_of(header, {row}));
  ASSERT_EQ(verdict["action"], "create") << verdict.dump();
  EXPECT_EQ(verdict["record"]["name"], "Nouveau");
  EXPECT_EQ(verdict["record"]["notes"], "Remarque");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MasterImportHeader,
    ::testing::Values(HeaderCase{"CapitalsAndBlanks", "categories", " NOM ;description"},
                      HeaderCase{"FieldNames", "categories", "name;notes"},
                      HeaderCase{"RaisonSociale", "suppliers", "Raison   SOCIALE;DESCRIPTION"},
                      HeaderCase{"SuppliersWithoutContact", "suppliers", "Nom;Notes"},
                      HeaderCase{"WarehouseDescription", "warehouses", "Nom;Description;code"},
                      HeaderCase{"ClientNotes", "clients", "nom;Notes"}),
    [](const auto& info) { return info.param.name; });

// --- Row verdicts ------------------------------------------------------------

struct RowCase {
  const char* name;
  const char* entity;
  const char* line;
  const char* action;
  Json error;
};

// Suppliers and clients share one header, and the row cases below write their cells in this order.
const char* header_of(const std::string& entity) {
  if (entity == "categories") return "Nom;Actif";
  if (entity == "warehouses") return "Code;Nom;Actif";
  return "Nom;ICE;Email;Adresse;Téléphone";
}

// 201 name characters followed by an active cell of 1; the case expects INVALID_INPUT.
const std::string kLongName = std::string(201, 'n') + ";1";
// An 81-character code, then a name and an active flag; the case expects MASTER_CODE.
const std::string kLongCode = std::string(81, 'c') + ";Nom;1";

class MasterImportRow : public MasterImport, public ::testing::WithParamInterface<RowCase> {};

TEST_P(MasterImportRow, GivesItsVerdict) {
  const RowCase& c = GetParam();
  // The verdict's row counts the header as row 1, so the single data line is row 2.
  const Json verdict = only_row(c.entity, csv_of(header_of(c.entity), {c.line}));
  EXPECT_EQ(verdict["action"], c.action) << verdict.dump();
  EXPECT_EQ(verdict["error"], c.error) << verdict.dump();
  EXPECT_EQ(verdict["row"], 2);
  // A rejected row carries no record and no digest of a stored record; for other rows, existing
  // and existingDigest are set exactly when the verdict is "skip".
  if (verdict["action"] == "reject") {
    EXPECT_EQ(verdict["record"], nullptr);
    EXPECT_EQ(verdict["existing"], false);
    EXPECT_FALSE(verdict.contains("existingDigest"));
  } else {
    EXPECT_EQ(verdict["existing"], verdict["action"] == "skip");
    EXPECT_EQ(verdict["existingDigest"].is_string(), verdict["action"] == "skip");
  }
}

// Names and warehouse codes match stored ones ignoring case and surrounding blanks, but not
// accents ("Outìls" creates). Active takes oui/non/true/false in any case or 1 as shown; empty or
// 2 is rejected. A party without ICE needs the phone too ("X;;;Rue;" is rejected, adding 0611
// creates). " ATLAS " with "rue  1" still finds Atlas, while Atlas with another ICE is a conflict.
INSTANTIATE_TEST_SUITE_P(
    Cases, MasterImportRow,
    ::testing::Values(
        RowCase{"NewCategory", "categories", "Peinture;1", "create", nullptr},
        RowCase{"CategoryOtherCaseAndBlanks", "categories", "  OUTILS ;oui", "skip", nullptr},
        RowCase{"AccentsStillCount", "categories", "Outìls;1", "create", nullptr},
        RowCase{"ActiveOui", "categories", "A;OUI", "create", nullptr},
        RowCase{"ActiveNon", "categories", "A;Non", "create", nullptr},
        RowCase{"ActiveTrue", "categories", "A;TRUE", "create", nullptr},
        RowCase{"ActiveFalse", "categories", "A;false", "create", nullptr},
        RowCase{"ActiveEmpty", "categories", "A;", "reject", "MASTER_ACTIVE"},
        RowCase{"ActiveTwo", "categories", "A;2", "reject", "MASTER_ACTIVE"},
        RowCase{"NameEmpty", "categories", " ;1", "reject", "MASTER_NAME"},
        RowCase{"NameTooLong", "categories", kLongName.c_str(), "reject", "INVALID_INPUT"},
        RowCase{"TabInQuotedCell", "categories", "\"A\tB\";1", "reject", "INVALID_INPUT"},
        RowCase{"CarriageReturnInQuotedCell", "categories", "\"A\rB\";1", "reject", "INVALID_INPUT"},
        RowCase{"TooFewCells", "categories", "A", "reject", "INVALID_CSV"},
        RowCase{"WarehouseCodeOtherCase", "warehouses", "c-DEPOT;Autre nom;1", "skip", nullptr},
        RowCase{"WarehouseCodeEmpty", "warehouses", ";Nom;1", "reject", "MASTER_CODE"},
        RowCase{"WarehouseCodeTooLong", "warehouses", kLongCode.c_str(), "reject",
                "MASTER_CODE"},
        RowCase{"SupplierByIce", "suppliers", "Autre;001234567000089;;;", "skip", nullptr},
        RowCase{"IceOfFourteenDigits", "suppliers", "X;00123456700008;;;", "reject", "MASTER_ICE"},
        RowCase{"IceWithALetter", "suppliers", "X;00123456700008A;;;", "reject", "MASTER_ICE"},
        RowCase{"EmailTwoAtSigns", "suppliers", "X;;a@@b.ma;Rue;", "reject", "MASTER_EMAIL"},
        RowCase{"EmailLeadingAt", "suppliers", "X;;@b.ma;Rue;", "reject", "MASTER_EMAIL"},
        RowCase{"EmailTrailingAt", "suppliers", "X;;a@;Rue;", "reject", "MASTER_EMAIL"},
        RowCase{"EmailWithBlank", "suppliers", "X;;a b@c.ma;Rue;", "reject", "MASTER_EMAIL"},
        RowCase{"IncompleteIdentity", "suppliers", "X;;;Rue;", "reject", "MASTER_IDENTITY"},
        RowCase{"NewPartyByIdentity", "suppliers", "X;;;Rue;0611", "create", nullptr},
        RowCase{"SupplierByIdentity", "suppliers", " ATLAS ;;A@Atlas.ma;rue  1;0522", "skip", nullptr},
        RowCase{"IdentityWithOtherIce", "suppliers", "Atlas;009999999000001;a@atlas.ma;Rue 1;0522", "reject",
                "MASTER_IDENTITY_CONFLICT"},
        RowCase{"ClientByIdentity", "clients", "Client Un;;;Av 2;0600", "skip", nullptr}),
    [](const auto& info) { return info.param.name; });

TEST_F(MasterImport, RecognisedByIdentityKeepsTheStoredIce) {
  // The row has no ICE, so Atlas is found by name, email, address and phone.
  const Json verdict = only_row("suppliers", csv_of(header_of("suppliers"), {"Atlas;;a@atlas.ma;Rue 1;0522"}));
  EXPECT_EQ(verdict["record"]["ice"], "001234567000089");
  EXPECT_EQ(verdict["record"]["id"], "S1");
  // The party header has no Contact column, so the verdict keeps the stored contact.
  EXPECT_EQ(verdict["record"]["contact"], "Karim");  // no column: the stored value
}

TEST_F(MasterImport, LineFeedInQuotedNotesIsKept) {
  const Json verdict = only_row("categories", csv_of("Nom;Description", {"Peinture;\"ligne 1\nligne 2\""}));
  EXPECT_EQ(verdict["action"], "create");
  EXPECT_EQ(verdict["record"]["notes"], "ligne 1\nligne 2");
}

// A cell that an export defused with an apostrophe reads as the text itself.
TEST_F(MasterImport, TheExportsFormulaGuardComesOff) {
  // The leading apostrophe is removed from both cells, leaving "-Promo" and "=note".
  const Json verdict = only_row("categories", csv_of("Nom;Description", {"'-Promo;'=note"}));
  EXPECT_EQ(verdict["record"]["name"], "-Promo");
  EXPECT_EQ(verdict["record"]["notes"], "=note");
}

TEST_F(MasterImport, RowMatchingSeveralStoredRecordsIsAmbiguous) {
  // "Main  Outils" and "main outils" both equal "Main Outils" once case and runs of blanks are
  // ignored, so the row cannot choose between them.
  exec("INSERT INTO categories(id,name) VALUES('C2','Main  Outils'),('C3','main outils')");
  EXPECT_EQ(only_row("categories", csv_of("Nom", {"Main Outils"}))["error"], "MASTER_AMBIGUOUS");
}

TEST_F(MasterImport, OneFileMayNotDescribeOneRecordTwice) {
  // B repeats A's ICE. C is rejected for its email, so D may still use that ICE and is created.
  // The Atlas row is recognised, so E's ICE, which is Atlas's stored one, describes a record
  // already in the file.
  const std::vector<std::string> rows{"A;001111111000001;;;",          "B;001111111000001;;;",
                                      "C;002222222000002;x@;;",         "D;002222222000002;;;",
                                      "Atlas;;a@atlas.ma;Rue 1;0522", "E;001234567000089;;;"};
  auto reply = preview("suppliers", csv_of(header_of("suppliers"), rows));
  ASSERT_TRUE(reply) << reply.error();
  std::vector<Json> verdicts;
  // Each row shows as its error when it has one, and as its action otherwise.
  for (const Json& row : (*reply)["rows"]) verdicts.push_back(row["error"].is_null() ? row["action"] : row["error"]);
  EXPECT_EQ(verdicts, (std::vector<Json>{"create", "DUPLICATE_REFERENCE", "MASTER_EMAIL", "create", "skip",
                                         "DUPLICATE_REFERENCE"}));
}

// Only the update policy would change the stored warehouse; under skip and new the existing record
// is left alone, so its stock does not matter.
TEST_F(MasterImport, DeactivatingAWarehouseWithStockIsRefusedOnlyOnUpdate) {
  const std::string csv = csv_of("Code;Nom;Actif", {"C-Depot;Depot;0"});
  EXPECT_EQ(only_row("warehouses", csv, "update")["error"], "REFERENCE_IN_USE");
  EXPECT_EQ(only_row("warehouses", csv, "skip")["action"], "skip");
  EXPECT_EQ(only_row("warehouses", csv, "new")["action"], "skip");
}

TEST_F(MasterImport, ReviewHashFollowsOnlyRecognisedRecords) {
  const std::string csv = csv_of(header_of("suppliers"), {"Atlas;001234567000089;;;"});
  auto first = preview("suppliers", csv);
  auto second = preview("suppliers", csv);
  ASSERT_TRUE(first && second);
  EXPECT_EQ((*first)["review_hash"], (*second)["review_hash"]);
  // The hash is 64 characters long and is identical for identical inputs.
  EXPECT_EQ((*first)["review_hash"].get<std::string>().size(), 64U);
  EXPECT_EQ((*first)["policy"], "skip");
  EXPECT_EQ((*first)["entity"], "suppliers");

  // A new supplier that no row matches leaves the hash unchanged, while editing the matched S1
  // changes it.
  exec("INSERT INTO suppliers(id,name,address) VALUES('S2','Autre','Loin')");
  auto unrelated = preview("suppliers", csv);
  ASSERT_TRUE(unrelated);
  EXPECT_EQ((*unrelated)["review_hash"], (*first)["review_hash"]);

  exec("UPDATE suppliers SET address='Rue 2' WHERE id='S1'");
  auto changed = preview("suppliers", csv);
  ASSERT_TRUE(changed);
  EXPECT_NE((*changed)["review_hash"], (*first)["review_hash"]);
}

// --- Import ------------------------------------------------------------------

TEST_F(MasterImport, ImportNeedsConfirmationAndAnUnchangedReview) {
  // The phone 0599 differs from the stored 0522, but under the skip policy the row is only
  // recognised.
  const std::string csv = csv_of(header_of("suppliers"), {"Atlas;001234567000089;;;0599"});
  auto reviewed = preview("suppliers", csv, "skip");
  ASSERT_TRUE(reviewed);
  const Json hash = (*reviewed)["review_hash"];
  // Without the hash, or with confirmed false, the import is refused; a different policy counts as
  // a changed review even with the same hash.
  EXPECT_EQ(error_of("suppliers.import", {{"csv", csv}, {"policy", "skip"}, {"confirmed", true}}, admin),
            "CONFIRM_REQUIRED");
  EXPECT_EQ(error_of("suppliers.import", {{"csv", csv}, {"policy", "skip"}, {"review_hash", hash},
                                          {"confirmed", false}}, admin),
            "CONFIRM_REQUIRED");
  EXPECT_EQ(error_of("suppliers.import", {{"csv", csv}, {"policy", "update"}, {"review_hash", hash},
                                          {"confirmed", true}}, admin),
            "MASTER_REVIEW_CHANGED");
  // Changing the matched record after the preview makes the hash stale, and the refused import
  // writes nothing and leaves no audit entry.
  exec("UPDATE suppliers SET phone='0700' WHERE id='S1'");
  EXPECT_EQ(error_of("suppliers.import", {{"csv", csv}, {"policy", "skip"}, {"review_hash", hash},
                                          {"confirmed", true}}, admin),
            "MASTER_REVIEW_CHANGED");
  EXPECT_EQ(text("SELECT phone FROM suppliers WHERE id='S1'"), "0700");
  EXPECT_EQ(count_audit("SUPPLIER_IMPORT"), 0);
}

TEST_F(MasterImport, ImportWritesAndCountsEveryRowAndIsAudited) {
  // "outils" matches C1, so it is updated; the first "Peinture" is created and the second, on file
  // row 4, is its duplicate.
  auto reply = import("categories", csv_of("Nom;Description", {"outils;Nouvelles notes", "Peinture;", "Peinture;"}),
                      "update");
  ASSERT_TRUE(reply) << reply.error();
  const Json expected{{"total", 3},   {"valid", 2},   {"existing", 1}, {"created", 1},
                      {"updated", 1}, {"skipped", 0}, {"rejected", 1},
                      {"errors", Json::array({{{"row", 4}, {"error", "DUPLICATE_REFERENCE"}}})}};
  EXPECT_EQ(*reply, expected);
  // Under update the file's spelling replaces the stored name and its notes replace "gardée";
  // active stays 1 because the file has no Actif column.
  EXPECT_EQ(text("SELECT name||'|'||notes||'|'||active FROM categories WHERE id='C1'"), "outils|Nouvelles notes|1");
  EXPECT_EQ(text("SELECT count(*) FROM categories WHERE name='Peinture'"), 1);
  // The audit row holds the summary in entity_id, serialised as dump_json does, and its details
  // are {}.
  EXPECT_EQ(text("SELECT entity_id||'|'||details FROM audit_logs WHERE action='CATEGORY_IMPORT'"),
            dump_json(expected) + "|{}");
}

TEST_F(MasterImport, ClientContactIsKeptOnUpdateAndEmptyForANewClient) {
  // The client header has no Contact column, so the update keeps Samir and the new client gets an
  // empty contact.
  auto reply = import("clients", csv_of(header_of("clients"), {"Client Un;;;Av 2;0600", "Neuf;;n@x.ma;Rue;"}),
                      "update");
  ASSERT_TRUE(reply) << reply.error();
  EXPECT_EQ((*reply)["updated"], 1);
  EXPECT_EQ((*reply)["created"], 1);
  EXPECT_EQ(text("SELECT contact FROM clients WHERE id='K1'"), "Samir");
  EXPECT_EQ(text("SELECT contact FROM clients WHERE name='Neuf'"), "");
  // The new client's id is generated as a 36-character text.
  EXPECT_EQ(text("SELECT length(id) FROM clients WHERE name='Neuf'"), 36);
}

TEST_F(MasterImport, WarehouseUpdateRefreshesItsTimeAndKeepsItsCreation) {
  exec("UPDATE warehouses SET created_at='2000-01-01 00:00:00',updated_at='2000-01-01 00:00:00'");
  auto reply = import("warehouses", csv_of("Code;Nom;Adresse", {"C-DEPOT;Depot;Zone 4"}), "update");
  ASSERT_TRUE(reply) << reply.error();
  EXPECT_EQ((*reply)["updated"], 1);
  // The file's "C-DEPOT" replaces the stored code's case, and created_at keeps its old value.
  EXPECT_EQ(text("SELECT code||'|'||name||'|'||address||'|'||created_at FROM warehouses WHERE id='" + warehouse + "'"),
            "C-DEPOT|Depot|Zone 4|2000-01-01 00:00:00");
  EXPECT_NE(text("SELECT updated_at FROM warehouses WHERE id='" + warehouse + "'"), "2000-01-01 00:00:00");
}

TEST_F(MasterImport, FailedWriteRejectsItsRowOnly) {
  // The temporary trigger aborts only the insert of "Boom", with a unique-constraint message that
  // the import reports as DUPLICATE_REFERENCE for that row.
  exec("CREATE TEMP TRIGGER refuse_boom BEFORE INSERT ON categories WHEN NEW.name='Boom' BEGIN "
       "SELECT RAISE(ABORT,'UNIQUE constraint failed: categories.name'); END");
  auto reply = import("categories", csv_of("Nom", {"Un", "Boom", "Trois"}), "skip");
  ASSERT_TRUE(reply) << reply.error();
  // The rows before and after the failed one are still written, and valid counts only those two.
  EXPECT_EQ((*reply)["created"], 2);
  EXPECT_EQ((*reply)["valid"], 2);
  EXPECT_EQ((*reply)["errors"], (Json::array({{{"row", 3}, {"error", "DUPLICATE_REFERENCE"}}})));
  EXPECT_EQ(text("SELECT count(*) FROM categories WHERE name IN('Un','Trois')"), 2);
}

TEST_F(MasterImport, FailedAuditRollsEverythingBack) {
  // Failing the import's audit entry makes the whole call fail with STORAGE_ERROR and undo the
  // category it had already written.
  exec("CREATE TEMP TRIGGER refuse_audit BEFORE INSERT ON audit_logs WHEN NEW.action='CATEGORY_IMPORT' BEGIN "
       "SELECT RAISE(ABORT,'disk trouble'); END");
  auto reply = import("categories", csv_of("Nom", {"Un"}), "skip");
  ASSERT_FALSE(reply);
  EXPECT_EQ(reply.error(), "STORAGE_ERROR");
  EXPECT_EQ(text("SELECT count(*) FROM categories WHERE name='Un'"), 0);
}

// --- Templates and names -----------------------------------------------------

TEST_F(MasterImport, TemplatesHoldTheHeaderLabels) {
  // Each template is just its header line, in the column order the import reads.
  const std::vector<std::pair<std::string, std::string>> cases{
      {"categories", "Nom;Description;Actif\r\n"},
      {"warehouses", "Code;Nom;Adresse;Notes;Actif\r\n"},
      {"suppliers", "Nom;ICE;Téléphone;Email;Adresse;Contact;Notes;Actif\r\n"},
      {"clients", "Nom;ICE;Téléphone;Email;Adresse;Notes;Actif\r\n"}};
  for (const auto& [entity, expected] : cases) {
    auto reply = admin_call(entity + ".template");
    ASSERT_TRUE(reply) << entity << ": " << reply.error();
    EXPECT_EQ(*reply, (Json{{"csv", expected}})) << entity;
  }
  // A template returned without a path is not audited as an export.
  EXPECT_EQ(count_audit("COMMERCIAL_EXPORTED"), 0);
}

TEST_F(MasterImport, TemplateIsWrittenOnlyToACsvPath) {
  // A path is refused unless its extension is .csv; the check ignores case, since ".CSV" below is
  // accepted.
  for (const char* name : {"modele.txt", "modele"}) {
    EXPECT_EQ(error_of("warehouses.template", {{"path", (folder / name).string()}}, admin),
              "INVALID_PATH")
        << name;
  }
  const auto path = folder / "modele-entrepots.CSV";
  auto reply = admin_call("warehouses.template", {{"path", path.string()}});
  ASSERT_TRUE(reply) << reply.error();
  EXPECT_TRUE(std::filesystem::exists(path));
  // Writing the template to a file counts as one export in the audit.
  EXPECT_EQ(count_audit("COMMERCIAL_EXPORTED"), 1);
}

TEST_F(MasterImport, OperatorWithoutThePermissionIsRefused) {
  // The role holds only categories.manage, so the category preview works and the supplier preview
  // is refused.
  add_role("viewer", "Lecteur", R"(["categories.manage"])");
  add_user("U2", "lecteur", "viewer");
  const std::string viewer = sign_in("lecteur", "motdepasse-user");
  EXPECT_EQ(error_of("suppliers.preview", {{"csv", "Nom\r\nx\r\n"}}, viewer), "FORBIDDEN");
  EXPECT_TRUE(call("categories.preview", {{"csv", "Nom\r\nx\r\n"}}, viewer));
}

}  // namespace
}  // namespace depot::testing
