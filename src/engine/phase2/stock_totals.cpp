#include "engine/phase2/stock_totals.hpp"

#include <sqlite3.h>

#include <algorithm>
#include <optional>
#include <unordered_map>
#include <unordered_set>

#include "engine/phase2/row_stream.hpp"
#include "engine/stored_value.hpp"
#include "engine/storage_error.hpp"

namespace depot {

namespace {

enum class Level { out, minimum, reorder, ok };

// The stock report's alert filter on levels: a pair without a balance row is
// "out".
struct LevelFilter {
  explicit LevelFilter(std::string_view alert) : alert_(alert) {}
  bool matches(Level level) const {
    if (alert_.empty()) return true;
    if (alert_ == "low") return level != Level::ok;
    constexpr std::string_view kNames[] = {"out", "minimum", "reorder", "ok"};
    return alert_ == kNames[static_cast<int>(level)];
  }

 private:
  std::string_view alert_;
};

// A number as a row holds it: its class, and its value.
struct StoredNumber {
  int type = SQLITE_NULL;
  std::int64_t integer = 0;
  double real = 0;

  void assign(sqlite3_value* value) {
    type = sqlite3_value_type(value);
    integer = type == SQLITE_INTEGER ? sqlite3_value_int64(value) : 0;
    real = type == SQLITE_FLOAT ? sqlite3_value_double(value) : 0;
  }
};

// Compares a quantity with a limit as SQL compares two stored values: numbers
// by value, a number below any text or blob; nothing holds against NULL.
std::optional<int> compare(const StoredNumber& quantity, const StoredNumber& limit) {
  auto numeric = [](const StoredNumber& value) { return value.type == SQLITE_INTEGER || value.type == SQLITE_FLOAT; };
  if (quantity.type == SQLITE_NULL || limit.type == SQLITE_NULL) return std::nullopt;
  if (!numeric(limit)) return -1;
  if (quantity.type == SQLITE_INTEGER && limit.type == SQLITE_INTEGER) {
    return quantity.integer < limit.integer ? -1 : quantity.integer > limit.integer ? 1 : 0;
  }
  // Stored quantities and limits lie within +-10^12, where a double is exact.
  const double a = quantity.type == SQLITE_INTEGER ? static_cast<double>(quantity.integer) : quantity.real;
  const double b = limit.type == SQLITE_INTEGER ? static_cast<double>(limit.integer) : limit.real;
  return a < b ? -1 : a > b ? 1 : 0;
}

// The first rule that holds: 0 is "out", below the minimum "minimum", at or
// below the reorder threshold "reorder", otherwise "ok".
Level level_of(const StoredNumber& quantity, const StoredNumber& minimum, const StoredNumber& reorder) {
  if (compare(quantity, StoredNumber{SQLITE_INTEGER, 0, 0}) == 0) return Level::out;
  if (compare(quantity, minimum) < 0) return Level::minimum;
  if (auto order = compare(quantity, reorder); order && *order <= 0) return Level::reorder;
  return Level::ok;
}

struct Product {
  StoredValue name;
  std::size_t unit = 0;  // in the list of units
  StoredNumber price, minimum, reorder;
  std::int64_t held = 0;     // balance rows in the matching warehouses
  std::int64_t matched = 0;  // of them, those whose level passes the filter
  std::int64_t quantity = 0;
  bool quantity_unreadable = false;
  std::int64_t low = 0;
};

// Matching products and balance rows are joined here, by the products' ids,
// and the units by theirs: each product's unit and balance rows are found
// without a search of the database per product.
class Totals {
 public:
  Totals(std::unordered_set<std::string> warehouses, std::string_view alert)
      : warehouses_(std::move(warehouses)), filter_(alert) {}

  // A unit: id, name.
  Result<void> add_unit(const database::Statement& row) {
    set_join_key(key_, sqlite3_column_value(row.handle(), 0));
    unit_positions_.emplace(key_, units_.size());
    units_.emplace_back().assign(sqlite3_column_value(row.handle(), 1));
    return {};
  }

  // A product: id, name, unit id, purchase price, minimum stock, reorder
  // threshold. One whose unit is missing has no rows, as the join to its
  // unit leaves it out.
  Result<void> add_product(const database::Statement& row) {
    set_join_key(key_, sqlite3_column_value(row.handle(), 2));
    const auto unit = unit_positions_.find(key_);
    if (unit == unit_positions_.end()) return {};
    set_join_key(key_, sqlite3_column_value(row.handle(), 0));
    id_keys_.append(key_);
    id_ends_.push_back(id_keys_.size());
    Product& product = products_.emplace_back();
    product.name.assign(sqlite3_column_value(row.handle(), 1));
    product.unit = unit->second;
    product.price.assign(sqlite3_column_value(row.handle(), 3));
    product.minimum.assign(sqlite3_column_value(row.handle(), 4));
    product.reorder.assign(sqlite3_column_value(row.handle(), 5));
    return {};
  }

  // Once every product is read: their ids become searchable.
  void index_products() {
    product_positions_.reserve(products_.size());
    for (std::size_t at = 0, begin = 0; at < products_.size(); begin = id_ends_[at++]) {
      product_positions_.emplace(std::string_view(id_keys_).substr(begin, id_ends_[at] - begin), at);
    }
  }

  // A balance row: product id, warehouse id, quantity.
  Result<void> add_balance(const database::Statement& row) {
    set_join_key(key_, sqlite3_column_value(row.handle(), 0));
    const auto product = product_positions_.find(key_);
    if (product == product_positions_.end()) return {};
    set_join_key(key_, sqlite3_column_value(row.handle(), 1));
    if (!warehouses_.contains(key_)) return {};
    Product& totals = products_[product->second];
    ++totals.held;
    StoredNumber quantity;
    quantity.assign(sqlite3_column_value(row.handle(), 2));
    const Level level = level_of(quantity, totals.minimum, totals.reorder);
    if (!filter_.matches(level)) return {};
    ++totals.matched;
    if (level != Level::ok) ++totals.low;
    // SQL's sum of the quantities would fail on a value that is not an
    // integer and on an overflow.
    if (quantity.type != SQLITE_INTEGER || __builtin_add_overflow(totals.quantity, quantity.integer, &totals.quantity)) {
      totals.quantity_unreadable = true;
    }
    return {};
  }

  // The ids of the matching products, as text.
  std::vector<std::string> product_ids() const {
    std::vector<std::string> ids;
    for (const auto& [key, position] : product_positions_) ids.emplace_back(key.substr(1));
    return ids;
  }

  // An overflowing sum is noted, not answered: the report answers its other
  // failures first.
  static void add(Wide& sum, Wide addend, StockTotals& totals) {
    if (!add_wide(sum, addend)) totals.overflow = true;
  }

  Result<StockTotals> finish() && {
    const std::int64_t warehouses = static_cast<std::int64_t>(warehouses_.size());
    const bool missing_match = filter_.matches(Level::out);
    StockTotals totals;
    std::vector<Wide> unit_quantities(units_.size());
    std::vector<bool> unit_matched(units_.size());
    for (Product& product : products_) {
      const std::int64_t missing = missing_match ? warehouses - product.held : 0;
      const std::int64_t rows = product.matched + missing;
      if (rows == 0) continue;
      if (product.name.type != SQLITE_TEXT || units_[product.unit].type != SQLITE_TEXT ||
          product.price.type != SQLITE_INTEGER || product.quantity_unreadable) {
        return storage_failure(database::DbError::access("a stock value of another class"));
      }
      totals.products.push_back({std::move(product.name.bytes), rows});
      totals.rows += rows;
      totals.low += product.low + missing;
      add(totals.value, static_cast<Wide>(product.quantity) * product.price.integer, totals);
      add(totals.quantity, product.quantity, totals);
      add(unit_quantities[product.unit], product.quantity, totals);
      unit_matched[product.unit] = true;
    }
    for (std::size_t unit = 0; unit < units_.size(); ++unit) {
      if (unit_matched[unit]) add(totals.unit_quantities[units_[unit].bytes], unit_quantities[unit], totals);
    }
    return totals;
  }

 private:
  std::unordered_set<std::string> warehouses_;  // the keys of the matching active warehouses
  LevelFilter filter_;
  std::vector<StoredValue> units_;
  std::unordered_map<std::string, std::size_t> unit_positions_;
  std::vector<Product> products_;
  std::string id_keys_;               // every product's key, one after another...
  std::vector<std::size_t> id_ends_;  // ...each ending here
  std::unordered_map<std::string_view, std::size_t> product_positions_;
  std::string key_;
};

Result<std::unordered_set<std::string>> matching_warehouses(database::Connection& connection,
                                                             std::string_view warehouse_id) {
  std::string sql = "SELECT id FROM warehouses WHERE active=1";
  std::vector<database::SqlValue> values;
  if (!warehouse_id.empty()) {
    sql += " AND id=?1";
    values.emplace_back(std::string(warehouse_id));
  }
  std::unordered_set<std::string> keys;
  std::string key;
  DEPOT_TRY_VOID(for_each_row(connection, sql, values, [&](const database::Statement& row) -> Result<void> {
    set_join_key(key, sqlite3_column_value(row.handle(), 0));
    keys.insert(key);
    return {};
  }));
  return keys;
}

}  // namespace

Result<StockTotals> stock_totals(database::Connection& connection, const SqlConditions& products, bool one_product,
                                 std::string_view warehouse_id, std::string_view alert) {
  Totals totals(DEPOT_TRY(matching_warehouses(connection, warehouse_id)), alert);
  DEPOT_TRY_VOID(for_each_row(connection, "SELECT id,name FROM units", {},
                              [&](const database::Statement& row) { return totals.add_unit(row); }));
  const std::string product_sql =
      "SELECT p.id,p.name,p.unit_id,p.purchase_price,p.minimum_stock,p.reorder_threshold FROM products p "
      "WHERE p.active=1" +
      products.and_all();
  DEPOT_TRY_VOID(for_each_row(connection, product_sql, products.values(),
                              [&](const database::Statement& row) { return totals.add_product(row); }));
  totals.index_products();
  auto add_balance = [&](const database::Statement& row) { return totals.add_balance(row); };
  if (one_product) {
    // The product's own balance rows, found by its key. The filter matched
    // its id as a text, so the key is that text.
    for (const std::string& id : totals.product_ids()) {
      DEPOT_TRY_VOID(for_each_row(connection, "SELECT product_id,warehouse_id,quantity FROM balances WHERE product_id=?1",
                                  {id}, add_balance));
    }
  } else {
    DEPOT_TRY_VOID(
        for_each_row(connection, "SELECT product_id,warehouse_id,quantity FROM balances", {}, add_balance));
  }
  return std::move(totals).finish();
}

}  // namespace depot
