#pragma once
// What each product contributes to the stock report's total and summary,
// read from the rows that exist: the matching products in one pass, and
// their balance rows, each product's pairs without a balance row counted
// ("out" at quantity 0) rather than read.
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "database/sqlite.hpp"
#include "engine/phase2/sql_conditions.hpp"
#include "engine/phase2/stock_value.hpp"
#include "lib/result.hpp"

namespace depot {

// A matching product's name and how many matching stock rows it has.
struct NamedRows {
  std::string name;
  std::int64_t rows = 0;
};

// The totals of the matching stock rows, and each product's share of them.
struct StockTotals {
  std::vector<NamedRows> products;  // every product with matching rows, in no particular order
  std::int64_t rows = 0;
  Wide value = 0;     // quantity x purchase price, thousandths of centimes
  Wide quantity = 0;  // thousandths
  std::int64_t low = 0;  // rows in alert
  std::map<std::string, Wide> unit_quantities;  // by unit name, units with matching rows only
  bool overflow = false;  // a sum passed the 128-bit range
};

// The filters of the report: conditions on the product p alone (with
// `one_product` when they name the product's id: its balance rows are then
// read by their key rather than in one pass over every balance row), the
// warehouse id and the alert level (empty: none). A name or unit that is not
// text, a price that is not an integer, or a quantity of a matching row that
// is not an integer fails with STORAGE_ERROR, as reading it by its class
// would, for a product with matching rows.
Result<StockTotals> stock_totals(database::Connection& connection, const SqlConditions& products, bool one_product,
                                 std::string_view warehouse_id, std::string_view alert);

}  // namespace depot
