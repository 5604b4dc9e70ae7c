/*
 * Gives a benchmark its own temporary folder holding a copy of the shared generated database of
 * 100,000 products in 10 warehouses, and removes the whole folder when destroyed.
 */
#include "support/data_folder.hpp"

#include <stdlib.h>

#include <stdexcept>
#include <string>

#include "lib/startup.hpp"
#include "support/database_generator.hpp"

namespace depot::bench {

namespace fs = std::filesystem;

GeneratedDataFolder::GeneratedDataFolder(std::int64_t movements) {
  const auto& source =
      shared_generated_database(DatabaseShape{.products = 100000, .warehouses = 10, .movements = movements});
  std::string pattern = (fs::temp_directory_path() / "depot-bench-data-XXXXXX").string();
  // mkdtemp fills in the XXXXXX in place, so pattern becomes the new folder's name.
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp");
  root_ = pattern;
  fs::create_directories(data_dir());
  copy_database(source, database());
}

GeneratedDataFolder::~GeneratedDataFolder() {
  std::error_code ignored;
  fs::remove_all(root_, ignored);
}

fs::path GeneratedDataFolder::database() const { return data_dir() / kDatabaseFileName; }

fs::path GeneratedDataFolder::fresh_out(const char* name) const {
  const fs::path out = root_ / name;
  // Whatever an earlier call left under name is removed first, so each call returns an empty
  // folder.
  fs::remove_all(out);
  fs::create_directories(out);
  return out;
}

}  // namespace depot::bench
