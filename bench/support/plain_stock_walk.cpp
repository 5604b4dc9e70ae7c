/*
 * Streams the stock listing as CSV or as JSON rows, one line for each pair of active product and
 * active warehouse, without a SQL join. The order is product name, warehouse name, product id,
 * warehouse id. active_warehouses reads the warehouses once. walk_pairs then steps the products in
 * name order, reads each product's balances through one reused statement, and holds only the
 * products that share the current name. The caller's product callback turns each row into prebuilt
 * text pieces, since the row is gone by the time the pairs are written. The pair callback joins
 * those pieces with a warehouse's piece and the quantity.
 */
#include "support/plain_stock_walk.hpp"

#include <charconv>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace depot::bench {

namespace {

sqlite3_stmt* prepare(sqlite3* db, const char* sql) {
  sqlite3_stmt* statement = nullptr;
  if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) != SQLITE_OK)
    throw std::runtime_error(std::string("prepare: ") + sqlite3_errmsg(db));
  return statement;
}

std::string_view text_of(sqlite3_stmt* row, int column) {
  const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(row, column));
  return {bytes != nullptr ? bytes : "", static_cast<std::size_t>(sqlite3_column_bytes(row, column))};
}

void check_done(sqlite3* db, int rc) {
  if (rc != SQLITE_DONE) throw std::runtime_error(std::string("step: ") + sqlite3_errmsg(db));
}

struct Warehouse {
  std::string id, name;
};

// Walks the pairs in order. `product(slot, row)` is called on each product
// row as it is read, `pair(slot, warehouse, quantity)` for each pair once the
// run of products of that name is complete.
template <class OnProduct, class OnPair>
void walk_pairs(sqlite3* db, const char* products_sql, const std::vector<Warehouse>& warehouses, OnProduct product,
                OnPair pair) {
  // Expects warehouses sorted by name then id, and products_sql to give the id in column 0 and the
  // name in column 1, ordered by name then id. With no warehouses, products are never stepped and
  // neither callback runs.
  if (warehouses.empty()) return;
  std::unordered_map<std::string, std::size_t> position;
  std::vector<std::pair<std::size_t, std::size_t>> name_runs;
  for (std::size_t at = 0; at < warehouses.size(); ++at) {
    position.emplace(warehouses[at].id, at);
    // name_runs holds half-open ranges of warehouses sharing a name. For example, names Nord,
    // Nord, Sud give (0,2) and (2,3).
    if (at == 0 || warehouses[at].name != warehouses[at - 1].name) name_runs.emplace_back(at, at);
    name_runs.back().second = at + 1;
  }
  std::vector<std::vector<std::int64_t>> quantities;
  std::size_t run = 0;
  std::string run_name, id;
  // Take P1 and P2 sharing a name, with warehouses Nord w0, Nord w1 and Sud w2. This writes P1-w0,
  // P1-w1, P2-w0, P2-w1, P1-w2, P2-w2, the order of name, warehouse name, product id, warehouse
  // id. A lone product gets the same order without the nested loops.
  auto write_run = [&] {
    if (run == 1) {
      for (std::size_t w = 0; w < warehouses.size(); ++w) pair(0, w, quantities[0][w]);
    } else {
      for (const auto& [begin, end] : name_runs)
        for (std::size_t slot = 0; slot < run; ++slot)
          for (std::size_t w = begin; w < end; ++w) pair(slot, w, quantities[slot][w]);
    }
    run = 0;
  };
  sqlite3_stmt* balances = prepare(db, "SELECT warehouse_id,quantity FROM balances WHERE product_id=?1");
  sqlite3_stmt* products = prepare(db, products_sql);
  int rc;
  while ((rc = sqlite3_step(products)) == SQLITE_ROW) {
    const std::string_view name = text_of(products, 1);
    if (run > 0 && name != run_name) write_run();
    if (run == 0) run_name.assign(name);
    // Slots are kept across runs and only grow, so each run reuses earlier vectors. The zero fill
    // gives a warehouse with no balance row a quantity of 0.
    if (quantities.size() == run) quantities.emplace_back(warehouses.size());
    auto& held = quantities[run];
    std::fill(held.begin(), held.end(), 0);
    const std::string_view product_id = text_of(products, 0);
    // The product id points into the products row, and SQLITE_STATIC keeps it uncopied. This holds
    // because balances is stepped to its end before products steps again. Balances of warehouses
    // absent from position, such as inactive ones, are skipped.
    sqlite3_reset(balances);
    sqlite3_bind_text(balances, 1, product_id.data(), static_cast<int>(product_id.size()), SQLITE_STATIC);
    int balance_rc;
    while ((balance_rc = sqlite3_step(balances)) == SQLITE_ROW) {
      id.assign(text_of(balances, 0));
      if (auto found = position.find(id); found != position.end()) held[found->second] = sqlite3_column_int64(balances, 1);
    }
    check_done(db, balance_rc);
    product(run, products);
    ++run;
  }
  // Both statements are finalized before rc is checked. The last run is written only when the
  // products ended cleanly.
  sqlite3_finalize(products);
  sqlite3_finalize(balances);
  check_done(db, rc);
  if (run > 0) write_run();
}

std::vector<Warehouse> active_warehouses(sqlite3* db) {
  std::vector<Warehouse> warehouses;
  // Ordering by name, then id, is the order walk_pairs requires.
  sqlite3_stmt* statement = prepare(db, "SELECT id,name FROM warehouses WHERE active=1 ORDER BY name,id");
  int rc;
  while ((rc = sqlite3_step(statement)) == SQLITE_ROW)
    warehouses.push_back({std::string(text_of(statement, 0)), std::string(text_of(statement, 1))});
  sqlite3_finalize(statement);
  check_done(db, rc);
  return warehouses;
}

// The bytes as the inside of a JSON string, as dump_json escapes them.
void append_json_escaped(std::string& out, std::string_view bytes) {
  static constexpr char kHex[] = "0123456789abcdef";
  for (const char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x20 && c != '"' && c != '\\') {
      out += c;
      continue;
    }
    out += '\\';
    switch (c) {
      case '"': out += '"'; break;
      case '\\': out += '\\'; break;
      case '\n': out += 'n'; break;
      case '\r': out += 'r'; break;
      case '\t': out += 't'; break;
      case '\b': out += 'b'; break;
      case '\f': out += 'f'; break;
      default:
        out += "u00";
        out += kHex[byte >> 4];
        out += kHex[byte & 0xF];
    }
  }
}

void append_json_string(std::string& out, std::string_view text) {
  out += '"';
  append_json_escaped(out, text);
  out += '"';
}

void append_integer(std::string& out, std::int64_t value) {
  char digits[24];
  out.append(digits, static_cast<std::size_t>(std::to_chars(digits, digits + sizeof digits, value).ptr - digits));
}

// A stock CSV cell: a leading = + - @ tab or CR gets an apostrophe, quotes
// are doubled, the whole is quoted.
void append_csv_cell(std::string& out, std::string_view text) {
  // Only the first character is checked, so "-3" becomes "'-3" but " -3" is left as it is.
  out += '"';
  if (!text.empty() && std::string_view("=+-@\t\r").find(text.front()) != std::string_view::npos) out += '\'';
  for (const char c : text) {
    out += c;
    if (c == '"') out += '"';
  }
  out += '"';
}

// A column's value as JSON: integers as numbers, texts as strings, NULL as null.
void append_json_value(std::string& out, sqlite3_stmt* row, int column) {
  switch (sqlite3_column_type(row, column)) {
    case SQLITE_INTEGER: append_integer(out, sqlite3_column_int64(row, column)); break;
    case SQLITE_TEXT: append_json_string(out, text_of(row, column)); break;
    default: out += "null"; break;
  }
}

// Each key after a comma, with its column's value.
void append_json_keys(std::string& out, sqlite3_stmt* row,
                      std::initializer_list<std::pair<std::string_view, int>> keys) {
  for (const auto& [key, column] : keys) {
    out += ",\"";
    out += key;
    out += "\":";
    append_json_value(out, row, column);
  }
}

}  // namespace

// When as_json_string is set, each piece is escaped once as it is built, header included. Each
// line then only joins escaped pieces.
void plain_stock_csv(sqlite3* db, BufferedOutput& out, bool as_json_string) {
  std::string piece;
  auto add = [&](std::string& to, const std::string& cells) {
    if (as_json_string) {
      append_json_escaped(to, cells);
    } else {
      to += cells;
    }
  };
  std::string header = "SKU;Produit;Dépôt;Quantité;Coût unitaire (centimes MAD)\r\n", escaped;
  add(escaped, header);
  out.append(escaped);
  const std::vector<Warehouse> warehouses = active_warehouses(db);
  std::vector<std::string> warehouse_cells;
  for (const auto& warehouse : warehouses) {
    piece.clear();
    append_csv_cell(piece, warehouse.name);
    piece += ';';
    add(warehouse_cells.emplace_back(), piece);
  }
  std::vector<std::pair<std::string, std::string>> product_cells;  // before and after the warehouse and quantity
  // The quantity's quotes are added on each line without going through add, so their escaped form
  // is chosen here.
  const std::string quote = as_json_string ? "\\\"" : "\"";
  std::string line;
  walk_pairs(
      db, "SELECT id,name,sku,purchase_price FROM products WHERE active=1 ORDER BY name,id", warehouses,
      [&](std::size_t slot, sqlite3_stmt* row) {
        if (product_cells.size() == slot) product_cells.emplace_back();
        auto& [before, after] = product_cells[slot];
        piece.clear();
        append_csv_cell(piece, text_of(row, 2));
        piece += ';';
        append_csv_cell(piece, text_of(row, 1));
        piece += ';';
        before.clear();
        add(before, piece);
        // The tail is ;"<price>" and CRLF, with the price as an integer in centimes.
        piece.assign(";\"");
        append_integer(piece, sqlite3_column_int64(row, 3));
        piece += "\"\r\n";
        after.clear();
        add(after, piece);
      },
      [&](std::size_t slot, std::size_t warehouse, std::int64_t quantity) {
        const auto& [before, after] = product_cells[slot];
        line.assign(before);
        line += warehouse_cells[warehouse];
        line += quote;
        // For a non-negative quantity in thousandths, 12345 gives 12, then '.', then 3, 4, 5, so
        // "12.345".
        append_integer(line, quantity / 1000);
        const auto fraction = static_cast<int>(quantity % 1000);
        line += '.';
        line += static_cast<char>('0' + fraction / 100);
        line += static_cast<char>('0' + fraction / 10 % 10);
        line += static_cast<char>('0' + fraction % 10);
        line += quote;
        line += after;
        out.append(line);
      });
}

// The keys are laid out in a fixed byte order. Each warehouse piece carries the warehouse value
// and warehouse_id and closes the object. The per-product pieces surround the alert and quantity,
// which are the only parts computed per pair.
void plain_stock_rows_json(sqlite3* db, BufferedOutput& out) {
  const std::vector<Warehouse> warehouses = active_warehouses(db);
  std::vector<std::string> warehouse_keys;
  for (const auto& warehouse : warehouses) {
    std::string& keys = warehouse_keys.emplace_back();
    append_json_string(keys, warehouse.name);
    keys += ",\"warehouse_id\":";
    append_json_string(keys, warehouse.id);
    keys += '}';
  }
  struct ProductKeys {
    std::string before_alert, before_quantity, before_warehouse;
    std::int64_t minimum = 0, reorder = 0;
  };
  std::vector<ProductKeys> products;
  std::string row_text;
  bool first = true;
  out.append("[");
  walk_pairs(
      db,
      "SELECT p.id,p.name,p.active,p.barcode,p.category_id,p.minimum_stock,p.purchase_price,p.reorder_threshold,"
      "p.sku,u.name,p.unit_id FROM products p JOIN units u ON u.id=p.unit_id WHERE p.active=1 ORDER BY p.name,p.id",
      warehouses,
      [&](std::size_t slot, sqlite3_stmt* row) {
        if (products.size() == slot) products.emplace_back();
        ProductKeys& keys = products[slot];
        keys.before_alert.clear();
        keys.before_alert += "{\"active\":";
        append_json_value(keys.before_alert, row, 2);
        keys.before_alert += ",\"alert\":\"";
        keys.before_quantity.clear();
        keys.before_quantity += "\"";
        append_json_keys(keys.before_quantity, row,
                         {{"barcode", 3}, {"category_id", 4}, {"minimum_stock", 5}, {"name", 1}, {"product_id", 0},
                          {"purchase_price", 6}});
        keys.before_quantity += ",\"quantity\":";
        keys.before_warehouse.clear();
        append_json_keys(keys.before_warehouse, row, {{"reorder_threshold", 7}, {"sku", 8}, {"unit", 9}, {"unit_id", 10}});
        keys.before_warehouse += ",\"warehouse\":";
        keys.minimum = sqlite3_column_int64(row, 5);
        keys.reorder = sqlite3_column_int64(row, 7);
      },
      [&](std::size_t slot, std::size_t warehouse, std::int64_t quantity) {
        const ProductKeys& keys = products[slot];
        row_text.clear();
        if (!first) row_text += ',';
        first = false;
        row_text += keys.before_alert;
        // These are the same rules as the SQL CASE. With minimum 5000 and reorder 10000, quantity
        // 0 gives out, 3000 gives minimum, 7000 gives reorder and 12000 gives ok.
        row_text += quantity == 0                ? "out"
                    : quantity < keys.minimum    ? "minimum"
                    : quantity <= keys.reorder   ? "reorder"
                                                 : "ok";
        row_text += keys.before_quantity;
        append_integer(row_text, quantity);
        row_text += keys.before_warehouse;
        row_text += warehouse_keys[warehouse];
        out.append(row_text);
      });
  out.append("]");
}

}  // namespace depot::bench
