/*
 * Judges a product import CSV without writing: the text is read into records, the first record
 * must be the exact header and every later record goes through judge_product_row. One
 * ProductImportClaims is shared by all rows, so duplicate SKUs, barcodes and matched products are
 * caught across the file in row order. A passing row gets its action from action_for and the
 * policy; a failing one becomes a reject carrying the check's code.
 */
#include <array>
#include <string_view>

#include "engine/catalog_fields.hpp"
#include "engine/helpers.hpp"
#include "engine/phase2/csv_reader.hpp"
#include "engine/phase2/import_policy.hpp"
#include "engine/phase2/product_import.hpp"
#include "engine/phase2/product_import_row.hpp"

namespace depot {

namespace {

// Compared position by position, so reordered columns are refused too.
constexpr std::array<std::string_view, kProductImportColumns> kHeader{
    "SKU",           "Code-barres",   "Produit",
    "Catégorie",     "Unité",         "Prix d'achat",
    "Prix de vente", "Stock minimum", "Seuil de réapprovisionnement",
    "Actif",         "Notes"};

// Byte for byte after trimming: letter case and accents count.
bool is_product_header(const CsvRecord& header) {
  if (header.size() != kHeader.size()) return false;
  for (std::size_t i = 0; i < kHeader.size(); ++i) {
    if (trim_white_space(header[i]) != kHeader[i]) return false;
  }
  return true;
}

// No matched product means create under every policy; a matched one is updated only under
// "update", so "new" and "skip" both skip it, e.g. an existing SKU under "new" gives "skip".
std::string action_for(const Json& record, std::string_view policy) {
  if (record["id"].is_null()) return "create";
  return policy == "update" ? "update" : "skip";
}

}  // namespace

Result<ProductImportPreview> judge_product_import(database::Connection& connection, const Json& args) {
  const Json& csv = record_value(args, "csv");
  if (!csv.is_string()) return fail("INVALID_INPUT");
  const CsvRecords records = DEPOT_TRY(read_csv(csv.get_ref<const std::string&>()));
  // The header is checked before the policy is read, so a file with a bad header reports
  // INVALID_CSV even when the policy is unknown.
  if (records.empty() || !is_product_header(records.front())) return fail("INVALID_CSV");
  ProductImportPreview preview{.policy = DEPOT_TRY(read_import_policy(args)), .rows = {}};

  ProductImportClaims claims;
  // Index 0 is the header; csv_row_number turns the record index into the row number reported to
  // the user.
  for (std::size_t index = 1; index < records.size(); ++index) {
    ProductImportRow row{.row = static_cast<std::int64_t>(csv_row_number(index)), .action = {}, .record = nullptr,
                         .error = std::nullopt};
    auto record = judge_product_row(connection, records[index], preview.policy, claims);
    if (record) {
      row.action = action_for(*record, preview.policy);
      row.record = std::move(*record);
    } else {
      row.action = "reject";
      row.error = std::move(record.error());
    }
    preview.rows.push_back(std::move(row));
  }
  return preview;
}

EngineResult preview_product_import(database::Connection& connection, const Json& args) {
  const ProductImportPreview preview = DEPOT_TRY(judge_product_import(connection, args));
  Json rows = Json::array();
  for (const ProductImportRow& row : preview.rows) {
    rows.push_back({{"row", row.row},
                    {"action", row.action},
                    {"record", row.record},
                    {"error", row.error ? Json(*row.error) : Json(nullptr)}});
  }
  return Json{{"policy", preview.policy}, {"rows", std::move(rows)}};
}

}  // namespace depot
