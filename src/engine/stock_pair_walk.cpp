#include "engine/stock_pair_walk.hpp"

#include <sqlite3.h>

#include <algorithm>
#include <optional>
#include <unordered_map>
#include <utility>

#include "engine/phase2/row_stream.hpp"
#include "engine/row_sink.hpp"
#include "engine/storage_error.hpp"

namespace depot {

namespace {

const std::string kActiveWarehouses =
    "SELECT id,name FROM warehouses WHERE active=1 ORDER BY name COLLATE BINARY,id";
const std::string kBalancesOfProduct = "SELECT warehouse_id,quantity FROM balances WHERE product_id=?1";

std::unexpected<Error> value_of_wrong_class() {
  return storage_failure(database::DbError::access("a balance holds a value that is not an integer"));
}

Result<std::vector<PairWarehouse>> active_warehouses(database::Connection& connection) {
  std::vector<PairWarehouse> warehouses;
  DEPOT_TRY_VOID(for_each_row(connection, kActiveWarehouses, {}, [&](const database::Statement& row) -> Result<void> {
    PairWarehouse& warehouse = warehouses.emplace_back();
    warehouse.id.assign(sqlite3_column_value(row.handle(), 0));
    warehouse.name.assign(sqlite3_column_value(row.handle(), 1));
    return {};
  }));
  return warehouses;
}

// Where each active warehouse stands in the walk's order, found by its id
// (class and bytes, as the join on the id compares them).
class WarehousePositions {
 public:
  explicit WarehousePositions(const std::vector<PairWarehouse>& warehouses) {
    for (std::size_t at = 0; at < warehouses.size(); ++at) {
      set_join_key(key_, warehouses[at].id);
      by_key_.emplace(key_, at);
    }
  }
  std::optional<std::size_t> find(sqlite3_value* id) {
    set_join_key(key_, id);
    const auto found = by_key_.find(key_);
    if (found == by_key_.end()) return std::nullopt;
    return found->second;
  }

 private:
  std::unordered_map<std::string, std::size_t> by_key_;
  std::string key_;
};

// The runs of warehouses that share a name, as [begin, end) positions.
std::vector<std::pair<std::size_t, std::size_t>> name_runs(const std::vector<PairWarehouse>& warehouses) {
  std::vector<std::pair<std::size_t, std::size_t>> runs;
  for (std::size_t begin = 0, end = 0; begin < warehouses.size(); begin = end) {
    while (end < warehouses.size() && warehouses[end].name.same_as(warehouses[begin].name)) ++end;
    runs.emplace_back(begin, end);
  }
  return runs;
}

// The products read so far that share one name, each with its balance in
// every active warehouse once the run is complete.
class PairWalk {
 public:
  PairWalk(database::CachedStatement balances, const std::vector<PairWarehouse>& warehouses, StockPairSink& sink)
      : balances_(std::move(balances)), positions_(warehouses), name_runs_(name_runs(warehouses)),
        warehouse_count_(warehouses.size()), sink_(sink) {}

  // The product row just read: it ends the run before it when its name
  // differs.
  Result<void> add(const database::Statement& row) {
    DEPOT_TRY_VOID(values_.read(row));
    if (products_.size() == size_) {
      products_.emplace_back();
      quantities_.emplace_back(warehouse_count_);
    }
    PairProduct& product = products_[size_];
    product.id.assign(sqlite3_column_value(row.handle(), 0));
    product.name.assign(sqlite3_column_value(row.handle(), 1));
    product.columns.resize(static_cast<std::size_t>(row.column_count() - 2));
    for (std::size_t column = 0; column < product.columns.size(); ++column) {
      product.columns[column].assign(sqlite3_column_value(row.handle(), static_cast<int>(column) + 2));
    }
    if (size_ > 0 && !product.name.same_as(products_[0].name)) {
      DEPOT_TRY_VOID(write_run());
      std::swap(products_[0], products_[size_]);
      size_ = 0;
    }
    ++size_;
    return {};
  }

  Result<void> finish() { return size_ > 0 ? write_run() : Result<void>{}; }

 private:
  // The run's pairs by warehouse name, then product id (the run's order),
  // then warehouse id.
  Result<void> write_run() {
    for (std::size_t slot = 0; slot < size_; ++slot) {
      DEPOT_TRY_VOID(read_balances(products_[slot].id, quantities_[slot]));
      DEPOT_TRY_VOID(sink_.product(slot, products_[slot]));
    }
    if (size_ == 1) {
      for (std::size_t warehouse = 0; warehouse < warehouse_count_; ++warehouse) {
        DEPOT_TRY_VOID(sink_.pair(0, warehouse, quantities_[0][warehouse]));
      }
      return {};
    }
    for (const auto& [begin, end] : name_runs_) {
      for (std::size_t slot = 0; slot < size_; ++slot) {
        for (std::size_t warehouse = begin; warehouse < end; ++warehouse) {
          DEPOT_TRY_VOID(sink_.pair(slot, warehouse, quantities_[slot][warehouse]));
        }
      }
    }
    return {};
  }

  // The product's balance in each active warehouse, 0 where it has none;
  // the rows of archived warehouses are passed over unread.
  Result<void> read_balances(const StoredValue& product_id, std::vector<std::int64_t>& quantities) {
    std::ranges::fill(quantities, 0);
    database::Statement& query = *balances_;
    query.reset();
    sqlite3_stmt* handle = query.handle();
    const auto& bytes = product_id.bytes;
    const int bound = product_id.type == SQLITE_BLOB
                          ? sqlite3_bind_blob(handle, 1, bytes.data(), static_cast<int>(bytes.size()), SQLITE_STATIC)
                          : sqlite3_bind_text(handle, 1, bytes.data(), static_cast<int>(bytes.size()), SQLITE_STATIC);
    if (bound != SQLITE_OK) return storage_failure(database::DbError{true, bound, sqlite3_errstr(bound)});
    while (true) {
      auto has_row = query.step();
      if (!has_row) return storage_failure(has_row.error());
      if (!*has_row) return {};
      const auto position = positions_.find(sqlite3_column_value(handle, 0));
      if (!position) continue;
      if (sqlite3_column_type(handle, 1) != SQLITE_INTEGER) return value_of_wrong_class();
      quantities[*position] = sqlite3_column_int64(handle, 1);
    }
  }

  database::CachedStatement balances_;
  WarehousePositions positions_;
  std::vector<std::pair<std::size_t, std::size_t>> name_runs_;
  std::size_t warehouse_count_;
  StockPairSink& sink_;
  RowValues values_;
  // Slots are kept between runs so that their texts keep their memory.
  std::vector<PairProduct> products_;
  std::vector<std::vector<std::int64_t>> quantities_;
  std::size_t size_ = 0;
};

}  // namespace

Result<void> walk_stock_pairs(database::Connection& connection, const std::string& products_sql,
                              StockPairSink& sink) {
  // One snapshot for the warehouses, the products and their balances.
  std::optional<database::Transaction> reading;
  if (!connection.in_transaction()) {
    reading.emplace(DEPOT_TRY(mapped(database::Transaction::begin(connection, database::TransactionMode::deferred))));
  }
  const std::vector<PairWarehouse> warehouses = DEPOT_TRY(active_warehouses(connection));
  DEPOT_TRY_VOID(sink.warehouses(warehouses));
  if (!warehouses.empty()) {
    auto balances = connection.cached(kBalancesOfProduct);
    if (!balances) return storage_failure(balances.error());
    PairWalk walk(std::move(*balances), warehouses, sink);
    DEPOT_TRY_VOID(for_each_row(connection, products_sql, {},
                                [&](const database::Statement& row) { return walk.add(row); }));
    DEPOT_TRY_VOID(walk.finish());
  }
  if (reading) DEPOT_TRY_VOID(mapped(reading->commit()));
  return {};
}

}  // namespace depot
