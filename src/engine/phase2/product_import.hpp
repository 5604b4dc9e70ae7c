#pragma once
// The product import: a CSV file in a fixed eleven-column layout creates and
// updates catalogue products. products.preview judges every data row without
// writing; products.import judges them again inside one write transaction and
// writes the rows to create or update, one savepoint per row;
// products.template hands out the empty layout with one example row.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "database/sqlite.hpp"
#include "engine/session_user.hpp"
#include "lib/app_state.hpp"
#include "lib/result.hpp"

namespace depot {

// One verdict per data record: `action` is "create", "update", "skip" or
// "reject"; `record` is the product the row would write (null for "reject"),
// `error` the code of the first failed check of a rejected row.
struct ProductImportRow {
  std::int64_t row = 0;
  std::string action;
  Json record;
  std::optional<std::string> error;
};

struct ProductImportPreview {
  std::string policy;  // "new", "update" or "skip"
  std::vector<ProductImportRow> rows;
};

// File-level failures: INVALID_INPUT (csv not a string, unknown policy),
// IMPORT_LIMIT and INVALID_CSV (reader failures, no record, wrong header).
// Row failures come back as rejected rows. Writes nothing.
Result<ProductImportPreview> judge_product_import(database::Connection& connection, const Json& args);

// products.preview: {policy, rows}.
EngineResult preview_product_import(database::Connection& connection, const Json& args);

// products.import: {created, updated, skipped, rejected, errors}; needs
// `confirmed` true.
EngineResult apply_product_import(AppState& state, const SessionUser& user, const Json& args);

// products.template: {csv}, also written to `path` when that is a string.
EngineResult product_import_template(AppState& state, const SessionUser& user, const Json& args);

}  // namespace depot
