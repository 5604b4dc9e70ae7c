#pragma once
// Shared pieces of the storage tests: a private temporary folder, raw
// connections that bypass the start-up check, and file comparison.
#include <filesystem>
#include <string>

#include "database/sqlite.hpp"

namespace depot::database::testing {

class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path file(const std::string& name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

// A plain read-write connection, no PRAGMA and no check: for planting faults.
Connection open_raw(const std::filesystem::path& path);
// Runs SQL that must succeed on a raw connection (aborts the test otherwise).
void exec_or_die(Connection& connection, const std::string& sql);
std::string read_file_bytes(const std::filesystem::path& path);
void write_file_bytes(const std::filesystem::path& path, const std::string& bytes);
// A version-1 file as an earlier build made it (creation script only).
void make_version1_file(const std::filesystem::path& path);

}  // namespace depot::database::testing
