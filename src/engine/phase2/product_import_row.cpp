#include "engine/phase2/product_import_row.hpp"

#include <algorithm>
#include <array>
#include <optional>

#include "database/single_row.hpp"
#include "engine/catalog_guards.hpp"
#include "engine/helpers.hpp"
#include "engine/phase2/decimal_parser.hpp"
#include "engine/phase2/formula_guard.hpp"
#include "engine/storage_error.hpp"
#include "engine/text_rules.hpp"

namespace depot {

namespace {

enum Column : std::size_t {
  kSku,
  kBarcode,
  kName,
  kCategory,
  kUnit,
  kPurchasePrice,
  kSalePrice,
  kMinimumStock,
  kReorderThreshold,
  kActive,
  kNotes
};

constexpr std::size_t kMaxShortText = 200;
// The catalogue form's limit for a SKU: a longer one would make a product
// that can no longer be saved in its form.
constexpr std::size_t kMaxSku = 80;

std::string ascii_lower(std::string_view text) {
  std::string lowered(text);
  for (char& c : lowered) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return lowered;
}

Result<void> check_texts(const std::array<std::string, kProductImportColumns>& cells) {
  const auto within = [](const std::string& text, std::size_t low, std::size_t high) {
    return text.size() >= low && text.size() <= high;
  };
  if (!within(cells[kSku], 1, kMaxSku) || !within(cells[kName], 1, kMaxShortText) ||
      !within(cells[kBarcode], 0, kMaxShortText)) {
    return fail("INVALID_INPUT");
  }
  // A cell may span lines but holds no other control character. The notes
  // take what the catalogue keeps in a note (tabs and carriage returns too),
  // so every saved note that is exported imports back.
  for (std::size_t i = 0; i < cells.size(); ++i) {
    if (i == kNotes) {
      DEPOT_TRY_VOID(refuse_nul(cells[i]));
    } else if (has_control_other_than_line_feed(cells[i])) {
      return fail("INVALID_INPUT");
    }
  }
  return {};
}

Result<void> claim(std::set<std::string>& claimed, std::string_view text) {
  if (!claimed.insert(ascii_lower(text)).second) return fail("DUPLICATE_REFERENCE");
  return {};
}

// Unit and category look-ups report their own code whatever went wrong.
Result<std::string> found_or(database::SingleRow<std::string> found, const char* code) {
  if (!found || !*found) return fail(code);
  return std::move(**found);
}

// The product that the SKU, else the barcode, names; DUPLICATE_REFERENCE when
// they name two different products.
Result<std::optional<std::string>> find_matching_product(database::Connection& connection, const std::string& sku,
                                                         const std::string& barcode) {
  auto by_sku = DEPOT_TRY(mapped(database::query_product_by_sku(connection, sku)));
  std::optional<std::string> by_barcode;
  if (!barcode.empty()) by_barcode = DEPOT_TRY(mapped(database::query_product_by_barcode(connection, barcode)));
  if (by_sku && by_barcode && *by_sku != *by_barcode) return fail("DUPLICATE_REFERENCE");
  return by_sku ? by_sku : by_barcode;
}

// An update may not change the unit of a product with history, nor set a
// minimum above the product's maximum. A minimum that does not parse is left
// to the number checks.
Result<void> check_update(database::Connection& connection, const std::string& product_id, const std::string& unit_id,
                          std::string_view minimum_cell) {
  const auto stored = DEPOT_TRY(mapped(database::query_product_unit_and_maximum(connection, product_id)));
  if (!stored) return fail("STORAGE_ERROR");  // matched a moment ago under the same lock
  const bool has_movements = DEPOT_TRY(mapped(database::query_product_has_movements_import(connection, product_id)));
  if (has_movements && stored->unit_id != unit_id) return fail("REFERENCE_IN_USE");
  if (stored->maximum_stock) {
    auto minimum = parse_decimal(minimum_cell, 3);
    if (minimum && *minimum > *stored->maximum_stock) return fail("INVALID_INPUT");
  }
  return {};
}

Result<std::int64_t> read_active_cell(std::string_view cell) {
  if (cell == "1" || cell == "oui" || cell == "true") return 1;
  if (cell == "0" || cell == "non" || cell == "false") return 0;
  return fail("INVALID_INPUT");
}

Json text_or_null(const std::string& text) { return text.empty() ? Json(nullptr) : Json(text); }

}  // namespace

Result<Json> judge_product_row(database::Connection& connection, const CsvRecord& record, std::string_view policy,
                               ProductImportClaims& claims) {
  if (record.size() != kProductImportColumns) return fail("INVALID_CSV");
  std::array<std::string, kProductImportColumns> cells;
  std::ranges::transform(record, cells.begin(), [](const std::string& cell) {
    return std::string(trim_white_space(without_formula_guard(cell)));
  });
  DEPOT_TRY_VOID(check_texts(cells));
  DEPOT_TRY_VOID(claim(claims.skus, cells[kSku]));
  if (!cells[kBarcode].empty()) DEPOT_TRY_VOID(claim(claims.barcodes, cells[kBarcode]));

  // The product is sought first so that its own unit and category, even
  // archived, are found for it; a failure to find it is reported after the
  // unit's and the category's.
  auto found_product = find_matching_product(connection, cells[kSku], cells[kBarcode]);
  std::optional<std::string_view> own_product;
  if (found_product && *found_product) own_product = **found_product;

  const std::string unit_id = DEPOT_TRY(
      found_or(database::query_unit_by_code_or_name(connection, cells[kUnit], own_product), "INVALID_UNIT"));
  Json category_id = nullptr;
  if (!cells[kCategory].empty()) {
    category_id = DEPOT_TRY(
        found_or(database::query_category_by_name(connection, cells[kCategory], own_product), "INVALID_CATEGORY"));
  }

  const auto matched = DEPOT_TRY(std::move(found_product));
  if (matched && !claims.matched_ids.insert(*matched).second) return fail("DUPLICATE_REFERENCE");
  if (matched && policy == "update") DEPOT_TRY_VOID(check_update(connection, *matched, unit_id, cells[kMinimumStock]));

  const std::int64_t active = DEPOT_TRY(read_active_cell(cells[kActive]));
  // Even a row that will only be skipped may not stand for archiving a
  // product that still holds stock.
  if (active == 0 && matched) DEPOT_TRY_VOID(ensure_not_in_use(connection, "products", *matched));

  const std::int64_t purchase_price = DEPOT_TRY(parse_decimal(cells[kPurchasePrice], 2));
  const std::int64_t sale_price = DEPOT_TRY(parse_decimal(cells[kSalePrice], 2));
  const std::int64_t minimum_stock = DEPOT_TRY(parse_decimal(cells[kMinimumStock], 3));
  const std::int64_t reorder_threshold = DEPOT_TRY(parse_decimal(cells[kReorderThreshold], 3));

  return Json{{"id", matched ? Json(*matched) : Json(nullptr)},
              {"sku", cells[kSku]},
              {"barcode", text_or_null(cells[kBarcode])},
              {"name", cells[kName]},
              {"category_id", std::move(category_id)},
              {"unit_id", unit_id},
              {"purchase_price", purchase_price},
              {"sale_price", sale_price},
              {"minimum_stock", minimum_stock},
              {"reorder_threshold", reorder_threshold},
              {"active", active},
              {"notes", cells[kNotes]}};
}

}  // namespace depot
