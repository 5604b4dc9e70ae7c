// What a backup candidate's path may name, through inspection and restore:
// links are followed to the file they name, whatever is not a plain file
// once they are is no backup, and nothing reached through a link lies in the
// data folder. A FIFO is never opened, so neither operation waits for a
// writer that never comes.
#include <gtest/gtest.h>

#include "backup_fixture.hpp"
#include "support/special_files.hpp"

namespace depot::database::testing {
namespace {

namespace fs = std::filesystem;
using depot::testing::make_fifo;
using depot::testing::make_socket;

using CandidateTable = BackupTest;

TEST_F(CandidateTable, LinksAreFollowedAndOnlyPlainFilesAreRead) {
  const fs::path good = make_backup("good.db");
  fs::create_directories(outside / "folder");
  make_fifo(outside / "fifo.db");
  make_fifo(outside / "logged-fifo.db");
  write_file_bytes(outside / "logged-fifo.db-wal", "a log that would make the candidate be copied first");
  make_socket(outside / "socket.db");
  fs::copy_file(good, data / "inside.db");
  const std::pair<const char*, fs::path> links[] = {
      {"link.db", good},
      {"relative-link.db", "good.db"},
      {"link-to-link.db", outside / "link.db"},
      {"folder-link.db", outside / "folder"},
      {"fifo-link.db", outside / "fifo.db"},
      {"device-link.db", "/dev/null"},
      {"inside-link.db", data / "inside.db"},
      {"data-folder-link", data},
      {"dangling-link.db", outside / "gone.db"},
  };
  for (const auto& [name, target] : links) fs::create_symlink(target, outside / name);

  struct Case {
    const char* what;
    fs::path path;
    const char* code;  // empty: restores
  };
  const Case cases[] = {
      {"a link to a backup", outside / "link.db", ""},
      {"a relative link to a backup", outside / "relative-link.db", ""},
      {"a link to a link to a backup", outside / "link-to-link.db", ""},
      {"a folder", outside / "folder", "INVALID_BACKUP"},
      {"a folder written with a final slash", (outside / "folder").string() + "/", "INVALID_BACKUP"},
      {"a link to a folder", outside / "folder-link.db", "INVALID_BACKUP"},
      {"a FIFO", outside / "fifo.db", "INVALID_BACKUP"},
      {"a FIFO with a log beside it", outside / "logged-fifo.db", "INVALID_BACKUP"},
      {"a link to a FIFO", outside / "fifo-link.db", "INVALID_BACKUP"},
      {"a socket", outside / "socket.db", "INVALID_BACKUP"},
      {"a device", "/dev/null", "INVALID_BACKUP"},
      {"a link to a device", outside / "device-link.db", "INVALID_BACKUP"},
      {"a link into the data folder", outside / "inside-link.db", "INVALID_PATH"},
      {"a link to the data folder", outside / "data-folder-link", "INVALID_PATH"},
      {"a dangling link", outside / "dangling-link.db", "INVALID_PATH"},
      {"a missing file", outside / "missing.db", "INVALID_PATH"},
      {"a relative path", "outside/good.db", "INVALID_PATH"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto live_files = file_names(data);
    EXPECT_EQ(error_of("backup.inspect", c.path), c.code);
    EXPECT_EQ(error_of("backup.restore", c.path), c.code);
    if (std::string(c.code).empty()) {
      token = sign_in();  // a restore ends every session
      continue;
    }
    EXPECT_EQ(file_names(data), live_files) << "no safety copy for a refused candidate";
    EXPECT_TRUE(call("auth.me", Json::object(), token));
  }
  EXPECT_TRUE(fs::is_fifo(fs::symlink_status(outside / "fifo.db")));
  EXPECT_TRUE(fs::is_socket(fs::symlink_status(outside / "socket.db")));
  EXPECT_TRUE(fs::is_symlink(fs::symlink_status(outside / "link.db")));
}

}  // namespace
}  // namespace depot::database::testing
