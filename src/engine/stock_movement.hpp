#pragma once
#include <cstdint>
#include <optional>
#include <string_view>

#include "database/sqlite.hpp"
#include "lib/result.hpp"

namespace depot {

// Highest quantity a balance may hold, in thousandths.
inline constexpr std::int64_t kMaxStockQuantity = 1'000'000'000'000;

// The only writer of the ledger: reads the pair's balance, refuses a result
// that would overflow (INVALID_INPUT), go below 0 (NEGATIVE_STOCK) or above
// the limit (STOCK_LIMIT), then inserts the movement with its quantities
// before and after; the schema's triggers check it again and move the
// balance. Runs inside the caller's write transaction.
Result<void> apply_movement(database::Connection& connection, std::string_view document_id,
                            std::string_view product_id, std::string_view warehouse_id, std::string_view kind,
                            std::int64_t quantity, std::optional<std::int64_t> unit_cost);

}  // namespace depot
