#pragma once
// Large, consistent databases for the benchmarks. A generated file is made by
// the program itself (schema at the current version, seed rows) and then
// filled with catalogue records, documents and movements whose before/after
// quantities agree with the balances, so it passes the start-up check. Each
// document has what a posting writes beside it (metadata, request id, audit
// row), product names and SKUs come in an order unrelated to the rows', and
// 2 % of the products are archived.
#include <cstdint>
#include <filesystem>
#include <string>

namespace depot::bench {

struct DatabaseShape {
  std::int64_t products = 1000;
  std::int64_t warehouses = 2;
  std::int64_t movements = 10000;
  std::int64_t movements_per_document = 10;
  std::uint64_t seed = 20260101;  // the same shape and seed give the same file
};

// Ids and counts the benchmarks can rely on. Every id has the shape of the
// program's random version-4 UUIDs, so the id indexes and the rows that
// refer to them are laid out as in a real file; products and warehouses are
// numbered from 1, and their ids are functions of that number (the same in
// every file). Categories, suppliers and clients exist as well. Product
// names are "Product-" and SKUs "SKU-" followed by seven digits, each a
// shuffled number from 1 to the product count: "Product-000424" is part of
// ten names.
inline constexpr const char* kGeneratedOperatorId =
    "5b0e3a52-7d1f-4c2e-9a41-3f6d8c2b1e07";  // an active user with the admin role
inline constexpr const char* kGeneratedOperatorUsername = "bench";
inline constexpr const char* kGeneratedOperatorPassword = "motdepasse-bench";
std::string generated_product_id(std::int64_t number);
std::string generated_warehouse_id(std::int64_t number);
// True for the archived 2 % of the products (no stock, no movement).
bool generated_product_archived(std::int64_t number);
// An id of the shape of the program's version-4 UUIDs made from two random
// numbers, so index sizes and the order of the rows in them match real files.
std::string uuid_from(std::uint64_t a, std::uint64_t b);

// Writes a new database at `path` (which must not exist). Throws
// std::runtime_error on any failure: benchmarks stop rather than measure a
// half-made file.
void generate_database(const std::filesystem::path& path, const DatabaseShape& shape);
inline void generate_database(const std::filesystem::path& path, std::int64_t products, std::int64_t warehouses,
                              std::int64_t movements) {
  generate_database(path, DatabaseShape{products, warehouses, movements});
}

// A database of this shape generated once per process in a private temporary
// folder (removed at exit). When the environment variable DEPOTONE_BENCH_CACHE
// names a folder, the file is kept there by shape instead and reused by later
// runs (large shapes take minutes to generate). Benchmarks that write must
// work on a copy: a cached file is shared by every run.
const std::filesystem::path& shared_generated_database(const DatabaseShape& shape);

// Copies a closed database file (and nothing else) to a new path.
void copy_database(const std::filesystem::path& from, const std::filesystem::path& to);

}  // namespace depot::bench
