// What a killed process leaves behind, through the driver: at start-up the
// program's own old leftovers go from the data folder and the temporary
// folder, and before it writes into a chosen folder its old temporary files
// there go; fresh ones (a job of another process may still own them) and
// everything that is not the program's own stay. A candidate's private folder
// and a safety copy being written tell by their lock whether their process is
// gone, so they go however fresh.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

#include "lib/request_command.hpp"
#include "support/driver_process.hpp"

namespace depot {
namespace {

namespace fs = std::filesystem;
using testing::DriverProcess;

constexpr const char* kId1 = "3f2a9c4e-8b1d-4e7a-9c3b-5d6e7f8a9b0c";
constexpr const char* kId2 = "0b1c2d3e-4f50-4617-a829-3a4b5c6d7e8f";

class LeftoverFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    ::signal(SIGPIPE, SIG_IGN);
    std::string pattern = (fs::temp_directory_path() / "depot-leftovers-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    folder = pattern;
    for (const char* name : {"data", "tmp", "exports", "backups"}) fs::create_directories(folder / name);
  }
  void TearDown() override {
    std::error_code ignored;
    fs::remove_all(folder, ignored);
  }

  // A file, or with `inside` a folder holding that file, last changed
  // `age` ago.
  static fs::path plant(const fs::path& path, std::chrono::seconds age, const char* inside = nullptr) {
    const fs::path file = inside ? path / inside : path;
    fs::create_directories(file.parent_path());
    std::ofstream(file) << "left";
    const auto then = fs::file_time_type::clock::now() - age;
    fs::last_write_time(file, then);
    if (inside) fs::last_write_time(path, then);
    return path;
  }

  std::string request(DriverProcess& driver, const std::string& token, const char* operation, const fs::path& path) {
    return driver.send(dump_json(Json{{"token", token}, {"operation", operation}, {"args", {{"path", path.string()}}}}));
  }

  fs::path folder;
};

TEST_F(LeftoverFiles, OnlyTheProgramsOwnOldLeftoversGo) {
  using namespace std::chrono_literals;
  const fs::path data = folder / "data", tmp = folder / "tmp", exports = folder / "exports",
                 backups = folder / "backups";
  const std::string backup_tmp = std::string(".korvel-backup-") + kId1 + ".tmp";
  const std::string fresh_backup_tmp = std::string(".korvel-backup-") + kId2 + ".tmp";
  const std::string export_tmp = std::string(".korvel-export-") + kId1 + ".tmp";
  const std::string fresh_export_tmp = std::string(".korvel-export-") + kId2 + ".tmp";
  const fs::path gone[] = {
      plant(data / backup_tmp, 2h),
      plant(tmp / "korvel-candidate-Ab3dE9", 2h, "candidate.db"),
      // A candidate's private folder goes, however fresh, once no process holds it.
      plant(tmp / "korvel-candidate-Zz9yY8", 1s, "candidate.db"),
      plant(tmp / (std::string("document-") + kId1), 2min, "document.pdf"),
      // So does an unfinished safety copy.
      plant(data / fresh_backup_tmp, 10s),
      plant(exports / export_tmp, 2h),
      plant(exports / backup_tmp, 2h),
      plant(backups / backup_tmp, 2h),
  };
  const fs::path kept[] = {
      plant(data / (std::string("pre-restore-") + kId1 + ".db"), 2h),  // a safety copy: never removed
      plant(tmp / (std::string("document-") + kId2), 30s, "document.pdf"),
      plant(tmp / "document-notes", 2h, "document.pdf"),
      plant(tmp / "korvel-candidate-Ab3dE", 2h),
      plant(exports / fresh_export_tmp, 30min),
      plant(exports / "report.csv.tmp", 2h),
      plant(exports / (std::string(".korvel-export-") + kId1 + ".csv"), 2h),
      plant(backups / fresh_backup_tmp, 30min),
  };

  DriverProcess driver(data, false, [&] { return ::setenv("TMPDIR", tmp.c_str(), 1) == 0; });
  const std::string token = driver.set_up_and_sign_in_admin();
  ASSERT_FALSE(token.empty());
  EXPECT_EQ(request(driver, token, "reports.export", exports / "stock.csv"), R"({"ok":{"ok":true}})");
  EXPECT_EQ(request(driver, token, "backup.create", backups / "backup.db"), R"({"ok":{"ok":true}})");
  EXPECT_EQ(driver.finish(), 0);

  for (const fs::path& path : gone) EXPECT_FALSE(fs::exists(fs::symlink_status(path))) << path;
  for (const fs::path& path : kept) EXPECT_TRUE(fs::exists(fs::symlink_status(path))) << path;
}

}  // namespace
}  // namespace depot
