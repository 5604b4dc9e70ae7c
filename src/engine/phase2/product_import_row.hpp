#pragma once
// The checks of one data row of the product import, in their fixed order.
#include <set>
#include <string>
#include <string_view>

#include "database/sqlite.hpp"
#include "engine/phase2/csv_reader.hpp"
#include "lib/result.hpp"

namespace depot {

inline constexpr std::size_t kProductImportColumns = 11;

// What the earlier rows of one file have claimed: SKUs and barcodes (ASCII
// letters lowered) and the ids of matched products. A rejected row keeps its
// claims, so a later row with the same values is still a duplicate.
struct ProductImportClaims {
  std::set<std::string> skus;
  std::set<std::string> barcodes;
  std::set<std::string> matched_ids;
};

// The product the row would write (its `id` null when none matched), or the
// code of the first failed check.
Result<Json> judge_product_row(database::Connection& connection, const CsvRecord& cells, std::string_view policy,
                               ProductImportClaims& claims);

}  // namespace depot
