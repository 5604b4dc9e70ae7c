// Backup candidates whose rollback journal, played back, makes the private
// copy huge and sparse: refused once the copy is seen larger than a backup
// may be, with the program's memory following the pages it reads, never the
// pages the file claims.
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "lib/request_command.hpp"
#include "support/driver_process.hpp"

namespace depot {
namespace {

namespace fs = std::filesystem;
using testing::DriverProcess;

// The driver of a small data folder holds far less than this.
constexpr long kMemoryBoundKib = 300 * 1024;

std::string read_bytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void write_bytes(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

void put32(std::string& bytes, std::uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) bytes.push_back(static_cast<char>((value >> shift) & 0xff));
}

// A hot rollback journal of one record: page 1 of `file` in pages of
// `page_size` bytes with its change counter moved on (so the header's page
// count no longer holds), for a file that was `pages` pages long before the
// transaction. Played back, it sets the file's length to pages × page_size.
std::string journal(const std::string& file, std::uint32_t page_size, std::uint32_t pages) {
  constexpr std::uint32_t kNonce = 0x5eed;
  std::string bytes("\xd9\xd5\x05\xf9\x20\xa1\x63\xd7", 8);
  put32(bytes, 1);
  put32(bytes, kNonce);
  put32(bytes, pages);
  put32(bytes, 512);  // sector size
  put32(bytes, page_size);
  bytes.resize(512, '\0');
  put32(bytes, 1);
  std::string page = file.substr(0, page_size);
  page.resize(page_size, '\0');
  page[27] = static_cast<char>(page[27] + 1);
  bytes += page;
  std::uint32_t sum = kNonce;
  for (std::int64_t at = page_size - 200; at > 0; at -= 200) sum += static_cast<unsigned char>(page[at]);
  put32(bytes, sum);
  return bytes;
}

TEST(CandidateMemory, AJournalThatMakesTheCopyHugeIsRefusedInLittleMemory) {
  ::signal(SIGPIPE, SIG_IGN);
  std::string pattern = (fs::temp_directory_path() / "depot-candidate-memory-XXXXXX").string();
  ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
  const fs::path folder = pattern;
  fs::create_directories(folder / "outside");
  // Memory the sanitizer holds back from reuse is not the program's.
  DriverProcess driver(folder / "data", false, [] {
    const char* options = std::getenv("ASAN_OPTIONS");
    const std::string more = std::string(options ? options : "") + ":quarantine_size_mb=0";
    return ::setenv("ASAN_OPTIONS", more.c_str(), 1) == 0;
  });
  const std::string token = driver.set_up_and_sign_in_admin();
  ASSERT_FALSE(token.empty());
  const auto request = [&](const char* operation, const fs::path& path) {
    return driver.send(dump_json(Json{{"token", token}, {"operation", operation}, {"args", {{"path", path.string()}}}}));
  };
  const fs::path good = folder / "outside" / "good.db";
  ASSERT_EQ(request("backup.create", good), R"({"ok":{"ok":true}})");
  // The same backup in pages of 512 bytes.
  const fs::path small = folder / "outside" / "small.db";
  fs::copy_file(good, small);
  {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(small.c_str(), &db), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db, "PRAGMA journal_mode=DELETE; PRAGMA page_size=512; VACUUM;", nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);
  }
  const std::string file = read_bytes(small);

  struct Case {
    const char* what;
    std::uint32_t journal_page_size;
    std::uint32_t pages;
  };
  const Case cases[] = {
      {"a 2 TiB copy in the file's own pages", 512, 0xfffffffe},
      {"an 8 TiB copy in journal pages larger than the file's", 4096, 1u << 31},
      {"an 8 TiB copy in the largest journal pages", 65536, 1u << 27},
  };
  int n = 0;
  for (const Case& c : cases) {
    for (const char* operation : {"backup.inspect", "backup.restore"}) {
      SCOPED_TRACE(std::string(c.what) + ", " + operation);
      const fs::path candidate = folder / "outside" / ("huge-" + std::to_string(++n) + ".db");
      write_bytes(candidate, file);
      write_bytes(fs::path(candidate).concat("-journal"), journal(file, c.journal_page_size, c.pages));
      EXPECT_EQ(request(operation, candidate), R"({"err":"INVALID_BACKUP"})");
    }
  }
  // The live data is as it was, and the program still answers.
  EXPECT_EQ(request("backup.inspect", good), R"({"ok":{"ok":true}})");
  EXPECT_EQ(driver.finish(), 0);
  EXPECT_LT(driver.peak_memory_kib(), kMemoryBoundKib);
  std::error_code ignored;
  fs::remove_all(folder, ignored);
}

}  // namespace
}  // namespace depot
