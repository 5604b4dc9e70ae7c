#pragma once
// The plain programs the engine's listings and exports are measured against:
// what someone would write by hand to get the same bytes to the same place
// with the same durability. Each reads through SQLite only the values it
// writes, with one SELECT, or for the stock listing and the stock CSV with
// the walk of plain_stock_walk.hpp (products in name order, the warehouses
// once, each product's balances by key), and streams them as they come: a file
// through a buffer of its own, synced to the disk with its folder and then
// recorded by the audit row the engine writes for it, and a reply through a
// buffer to the pipe the reader waits on, written as the driver writes its
// reply line ({"ok":<value>} and a line feed). Nothing is held whole in memory.
#include <sqlite3.h>

#include <filesystem>
#include <string>

namespace depot::bench {

// The work of one engine operation, done plainly.
enum class PlainWork {
  stock_report_csv,    // commercial.export of the stock report of the first warehouse: file and {csv, rows}
  ledger_csv,          // commercial.export of three months of movements: file and {csv, rows}
  catalog_csv,         // products.export: file and {csv, rows}
  stock_csv_file,      // reports.export: file and {"ok":true}
  stock_csv_reply,     // reports.csv: {csv}
  stock_rows_json,     // reports.stock: the array of stock rows
  movement_rows_json,  // stock.movements: the array of movements
  dashboard,           // the dashboard's statements, every row read; {"ok":true}
};

// The name of the file the work writes in its output folder ("" for none),
// the same as the engine's.
const char* plain_work_file(PlainWork work);

// Opens the database as a plain program would for the same reads and writes
// (write-ahead log, synchronous=FULL, foreign keys, a busy timeout).
sqlite3* open_plain_database(const std::filesystem::path& database);

// Does the work on `db`, writing its file into `out` and its reply line to
// `reply_fd`. Throws std::runtime_error on any failure.
void run_plain_work(sqlite3* db, PlainWork work, const std::filesystem::path& out, int reply_fd);

}  // namespace depot::bench
