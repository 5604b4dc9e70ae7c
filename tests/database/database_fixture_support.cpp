/*
 * Implements the storage-test helpers. It makes a unique temporary folder with mkdtemp and removes
 * it with all its contents on destruction. It also provides raw connections and SQL execution that
 * throw on failure, reading and writing whole files as bytes, and a version-1 file built from the
 * schema creation script.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <fstream>
#include <sstream>

#include "database/schema_scripts.hpp"
#include "database_fixture.hpp"

namespace depot::database::testing {

TempFolder::TempFolder() {
  std::string pattern = (std::filesystem::temp_directory_path() / "depot-db-XXXXXX").string();
  // mkdtemp fills in the XXXXXX in place, so pattern then holds the created path.
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

TempFolder::~TempFolder() {
  std::error_code ec;
  // The error is dropped so the destructor never throws.
  std::filesystem::remove_all(path_, ec);
}

Connection open_raw(const std::filesystem::path& path) {
  auto connection = Connection::open(path.string(), SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
  if (!connection) throw std::runtime_error("open failed: " + connection.error().message);
  return std::move(*connection);
}

void exec_or_die(Connection& connection, const std::string& sql) {
  auto result = connection.exec(sql);
  if (!result) throw std::runtime_error("exec failed: " + result.error().message + " in " + sql);
}

std::string read_file_bytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

void write_file_bytes(const std::filesystem::path& path, const std::string& bytes) {
  // trunc makes the new bytes replace any earlier content whole.
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

void make_version1_file(const std::filesystem::path& path) {
  auto connection = open_raw(path);
  exec_or_die(connection, schema_creation_script());
}

}  // namespace depot::database::testing
