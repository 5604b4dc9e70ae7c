#pragma once
// The single-row questions that stock posting, numbering and inventories ask.
// Each runs through the connection's statement cache; database failures come
// back as their mapped codes.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "database/sqlite.hpp"
#include "lib/result.hpp"

namespace depot {

// Runs a statement that returns no rows with ?1, ?2, ... bound to `values`.
Result<void> execute_statement(database::Connection& connection, const std::string& sql,
                               const std::vector<database::SqlValue>& values);

// The text, or SQL NULL when there is none.
inline database::SqlValue nullable_text(const std::optional<std::string>& text) {
  return text ? database::SqlValue(*text) : database::SqlValue(nullptr);
}

// Quantity of the (product, warehouse) balance, 0 when the pair has none.
Result<std::int64_t> query_balance_quantity(database::Connection& connection, std::string_view product_id,
                                            std::string_view warehouse_id);

// True when a document or an inventory holds the reference (ASCII letter case
// ignored, as the columns' collation does).
Result<bool> query_reference_taken(database::Connection& connection, std::string_view reference);

struct DocumentRequest {
  std::string document_id;
  std::string fingerprint;
};
Result<std::optional<DocumentRequest>> query_document_request(database::Connection& connection,
                                                              std::string_view request_id);

Result<std::string> query_document_reference(database::Connection& connection, std::string_view document_id);

struct InventoryHeader {
  std::string warehouse_id;
  std::string reference;
  std::string date;
  std::int64_t snapshot_sequence = 0;
  std::string status;
};
// STORAGE_ERROR when no inventory has the id.
Result<InventoryHeader> query_inventory_header(database::Connection& connection, std::string_view inventory_id);

Result<bool> query_inventory_is_draft(database::Connection& connection, std::string_view inventory_id);

// True when the warehouse has a movement written after the snapshot.
Result<bool> query_movements_after_snapshot(database::Connection& connection, std::string_view warehouse_id,
                                            std::int64_t snapshot_sequence);

}  // namespace depot
