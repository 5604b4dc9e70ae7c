#pragma once
// A private copy of a generated database as the data folder's "stock.db",
// in a temporary folder of its own (removed with the object), with room
// beside it for the files the benchmarks export.
#include <cstdint>
#include <filesystem>

namespace depot::bench {

class GeneratedDataFolder {
 public:
  // The generated file of 100,000 products in 10 warehouses with `movements`
  // movements.
  explicit GeneratedDataFolder(std::int64_t movements);
  GeneratedDataFolder(const GeneratedDataFolder&) = delete;
  GeneratedDataFolder& operator=(const GeneratedDataFolder&) = delete;
  ~GeneratedDataFolder();

  const std::filesystem::path& root() const { return root_; }
  std::filesystem::path data_dir() const { return root_ / "data"; }
  std::filesystem::path database() const;
  // An empty folder of that name beside the data folder.
  std::filesystem::path fresh_out(const char* name) const;

 private:
  std::filesystem::path root_;
};

}  // namespace depot::bench
