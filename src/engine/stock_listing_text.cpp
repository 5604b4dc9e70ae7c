#include "engine/stock_listing_text.hpp"

#include <sqlite3.h>

#include <string>
#include <vector>

#include "engine/row_sink.hpp"
#include "engine/stock_listing_query.hpp"
#include "engine/stock_pair_walk.hpp"
#include "lib/json_text.hpp"
#include "lib/large_text.hpp"

namespace depot {

namespace {

// The columns of a stock row that come from its product, after p.id and
// p.name, in the byte order of their keys.
const std::string kProducts =
    "SELECT p.id,p.name,p.active,p.barcode,p.category_id,p.minimum_stock,p.purchase_price,p.reorder_threshold,"
    "p.sku,u.name,p.unit_id FROM products p JOIN units u ON u.id=p.unit_id WHERE p.active=1 "
    "ORDER BY p.name COLLATE BINARY,p.id";
enum Column { active, barcode, category_id, minimum_stock, purchase_price, reorder_threshold, sku, unit, unit_id };

// A value as the row mapping writes it: integers as numbers, texts as
// strings, NULL and BLOB as null.
void append_value(std::string& out, const StoredValue& value) {
  switch (value.type) {
    case SQLITE_INTEGER: append_json_integer(out, value.integer); break;
    case SQLITE_TEXT: append_json_string(out, value.bytes); break;
    default: out += "null"; break;
  }
}

// Each key after a comma, with its value.
void append_keys(std::string& out,
                 std::initializer_list<std::pair<std::string_view, const StoredValue&>> keys) {
  for (const auto& [key, value] : keys) {
    out += ",\"";
    out += key;
    out += "\":";
    append_value(out, value);
  }
}

// quantity < limit (or <=), as SQL compares an integer with a stored value:
// below any text or blob, never below NULL.
bool below(std::int64_t quantity, const StoredValue& limit, bool or_equal) {
  switch (limit.type) {
    case SQLITE_INTEGER: return or_equal ? quantity <= limit.integer : quantity < limit.integer;
    case SQLITE_NULL: return false;
    default: return true;
  }
}

// Each row put together from pieces written once: the product's three (its
// keys before "alert", between "alert" and "quantity", and after
// "quantity" up to "warehouse") and the warehouse's one.
class StockRowsText : public StockPairSink {
 public:
  explicit StockRowsText(std::int64_t expected_rows) : room_(expected_rows) {}

  Result<void> warehouses(const std::vector<PairWarehouse>& warehouses) override {
    warehouse_keys_.clear();
    for (const auto& warehouse : warehouses) {
      std::string& keys = warehouse_keys_.emplace_back();
      append_value(keys, warehouse.name);
      keys += ",\"warehouse_id\":";
      append_value(keys, warehouse.id);
      keys += '}';
    }
    return {};
  }

  Result<void> product(std::size_t slot, const PairProduct& product) override {
    if (products_.size() <= slot) products_.resize(slot + 1);
    ProductKeys& keys = products_[slot];
    const auto& columns = product.columns;
    keys.before_alert.clear();
    keys.before_alert += "{\"active\":";
    append_value(keys.before_alert, columns[active]);
    keys.before_alert += ",\"alert\":\"";
    keys.before_quantity.clear();
    keys.before_quantity += "\"";
    append_keys(keys.before_quantity, {{"barcode", columns[barcode]},
                                       {"category_id", columns[category_id]},
                                       {"minimum_stock", columns[minimum_stock]},
                                       {"name", product.name},
                                       {"product_id", product.id},
                                       {"purchase_price", columns[purchase_price]}});
    keys.before_quantity += ",\"quantity\":";
    keys.before_warehouse.clear();
    append_keys(keys.before_warehouse, {{"reorder_threshold", columns[reorder_threshold]},
                                        {"sku", columns[sku]},
                                        {"unit", columns[unit]},
                                        {"unit_id", columns[unit_id]}});
    keys.before_warehouse += ",\"warehouse\":";
    keys.minimum_stock = columns[minimum_stock];
    keys.reorder_threshold = columns[reorder_threshold];
    return {};
  }

  Result<void> pair(std::size_t slot, std::size_t warehouse, std::int64_t quantity) override {
    const ProductKeys& keys = products_[slot];
    room_.before_row(text_, kRoomForOneRow);
    if (text_.size() > 1) text_ += ',';
    text_ += keys.before_alert;
    text_ += quantity == 0                                     ? "out"
             : below(quantity, keys.minimum_stock, false)      ? "minimum"
             : below(quantity, keys.reorder_threshold, true)   ? "reorder"
                                                               : "ok";
    text_ += keys.before_quantity;
    append_json_integer(text_, quantity);
    text_ += keys.before_warehouse;
    text_ += warehouse_keys_[warehouse];
    return {};
  }

  JsonText finish() && {
    text_ += ']';
    return JsonText{std::move(text_)};
  }

 private:
  struct ProductKeys {
    std::string before_alert, before_quantity, before_warehouse;
    StoredValue minimum_stock, reorder_threshold;
  };
  RowsTextRoom room_;
  std::string text_ = "[";
  std::vector<std::string> warehouse_keys_;
  std::vector<ProductKeys> products_;
};

}  // namespace

Result<JsonText> stock_listing_text(database::Connection& connection) {
  StockRowsText rows(DEPOT_TRY(count_stock_rows(connection)));
  DEPOT_TRY_VOID(walk_stock_pairs(connection, kProducts, rows));
  return std::move(rows).finish();
}

}  // namespace depot
