/*
 * Turns a signed quantity for one product and warehouse pair into a movement row that records the
 * pair's balance on both sides of it. Each row therefore carries the before and after values it
 * was checked against.
 */
#include "engine/stock_movement.hpp"

#include <string>

#include "engine/helpers.hpp"
#include "engine/stock_queries.hpp"
#include "engine/storage_error.hpp"

namespace depot {

Result<void> apply_movement(database::Connection& connection, std::string_view document_id,
                            std::string_view product_id, std::string_view warehouse_id, std::string_view kind,
                            std::int64_t quantity, std::optional<std::int64_t> unit_cost) {
  // A pair with no balance row reads as 0, so its first entry of 5000 is stored with before 0 and
  // after 5000.
  const std::int64_t before =
      DEPOT_TRY(mapped(database::query_balance_quantity(connection, product_id, warehouse_id))).value_or(0);
  std::int64_t after = 0;
  // The sum is checked for 64-bit overflow before the sign and limit checks, so a wrapped result
  // cannot pass them.
  if (__builtin_add_overflow(before, quantity, &after)) return fail("INVALID_INPUT");
  if (after < 0) return fail("NEGATIVE_STOCK");
  if (after > kMaxStockQuantity) return fail("STOCK_LIMIT");

  const std::string id = DEPOT_TRY(new_id());
  auto statement = connection.cached(
      "INSERT INTO movements(id,document_id,product_id,warehouse_id,kind,quantity,before_quantity,after_quantity,"
      "unit_cost) VALUES(?1,?2,?3,?4,?5,?6,?7,?8,?9)");
  if (!statement) return storage_failure(statement.error());
  // A missing unit cost is bound as SQL NULL, not as 0.
  const database::SqlValue cost = unit_cost ? database::SqlValue(*unit_cost) : database::SqlValue(nullptr);
  auto& insert = **statement;
  if (auto bound = insert.bind_all({id, std::string(document_id), std::string(product_id), std::string(warehouse_id),
                                    std::string(kind), quantity, before, after, cost});
      !bound) {
    return storage_failure(bound.error());
  }
  if (auto done = insert.run(); !done) return storage_failure(done.error());
  return {};
}

}  // namespace depot
