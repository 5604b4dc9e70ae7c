#pragma once
// Small database steps shared by stock posting, numbering and inventories
// (besides those of catalog_queries.hpp). Database failures come back as
// their mapped codes.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "database/single_row.hpp"
#include "database/sqlite.hpp"
#include "engine/catalog_queries.hpp"
#include "engine/storage_error.hpp"
#include "lib/result.hpp"

namespace depot {

// The text, or SQL NULL when there is none.
inline database::SqlValue nullable_text(const std::optional<std::string>& text) {
  return text ? database::SqlValue(*text) : database::SqlValue(nullptr);
}

// True when a document or an inventory holds the reference (ASCII letter case
// ignored, as the columns' collation does).
Result<bool> query_reference_taken(database::Connection& connection, std::string_view reference);

// The row of a single-row question that must find one; no row is STORAGE_ERROR.
template <class T>
Result<T> required_row(database::SingleRow<T> result) {
  if (!result) return storage_failure(result.error());
  if (!*result) return fail("STORAGE_ERROR");
  return std::move(**result);
}

}  // namespace depot
