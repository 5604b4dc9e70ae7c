#pragma once
// The flat stock listing and the stock CSV hold every (active product, active
// warehouse) pair, ordered by product name, then warehouse name (byte order),
// then product id and warehouse id. The products alone decide most of that
// order, so the pairs are never sorted as such: the walk reads the active
// warehouses once in name order, the active products in name order, and each
// product's balance rows by its key, and hands the pairs over in order. Only
// products that share a name interleave, warehouse name by warehouse name.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "database/sqlite.hpp"
#include "engine/stored_value.hpp"
#include "lib/result.hpp"

namespace depot {

struct PairProduct {
  StoredValue id;
  StoredValue name;
  std::vector<StoredValue> columns;  // the columns after id and name, in the query's order
};

struct PairWarehouse {
  StoredValue id;
  StoredValue name;
};

// What the pairs are written into. The walk announces the warehouses once,
// then, for each run of products of one name, each product of the run in a
// numbered slot (0 for the first), then that run's pairs in order.
class StockPairSink {
 public:
  virtual ~StockPairSink() = default;
  virtual Result<void> warehouses(const std::vector<PairWarehouse>& warehouses) = 0;
  virtual Result<void> product(std::size_t slot, const PairProduct& product) = 0;
  // The pair of the product in `slot` and the warehouse at `warehouse` in
  // the announced list, with its balance (0 when the pair has none).
  virtual Result<void> pair(std::size_t slot, std::size_t warehouse, std::int64_t quantity) = 0;
};

// Walks the pairs. `products_sql` selects the active products, p.id and
// p.name first and then the columns the sink reads, ordered by
// "p.name COLLATE BINARY,p.id". Everything is read in one read transaction.
// A REAL value in a product's column or in a balance of an active warehouse
// fails the walk with STORAGE_ERROR, as the row mapping refuses it; without
// an active warehouse no product is read.
Result<void> walk_stock_pairs(database::Connection& connection, const std::string& products_sql,
                              StockPairSink& sink);

}  // namespace depot
