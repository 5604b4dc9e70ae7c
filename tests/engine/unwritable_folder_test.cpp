// Every writer of a file at a path the user chose, through the driver, on a
// folder that cannot take the file: a read-only folder is the path's fault
// (INVALID_PATH), a full disk is the storage's (STORAGE_ERROR).
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "lib/request_command.hpp"
#include "support/driver_process.hpp"
#include "support/test_mounts.hpp"

namespace depot {
namespace {

namespace fs = std::filesystem;
using testing::DriverProcess;

// Gives each test its own new folder under the system temp directory, made by mkdtemp and removed
// afterwards.
class UnwritableFolders : public ::testing::Test {
 protected:
  void SetUp() override {
    ::signal(SIGPIPE, SIG_IGN);
    std::string pattern = (fs::temp_directory_path() / "depot-unwritable-XXXXXX").string();
    // mkdtemp rewrites the XXXXXX in place, so the buffer must be writable; pattern then holds the
    // created name.
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    folder = pattern;
  }
  void TearDown() override {
    // The error_code overload reports a failure instead of throwing, so a folder that cannot be
    // fully removed does not fail TearDown.
    std::error_code ignored;
    fs::remove_all(folder, ignored);
  }
  fs::path folder;
};

TEST_F(UnwritableFolders, EveryWriterAnswersInvalidPathOrStorageError) {
  if (auto reason = testing::test_mounts_unavailable()) GTEST_SKIP() << "cannot mount a test folder here: " << *reason;
  const Json page = {{"title", "Etat du stock"}, {"headers", {"Produit"}}, {"rows", {{"Vis M6"}}},
                     {"details", Json::array()}};
  struct Writer {
    const char* operation;
    const char* file;
    Json args;
  };
  // Each entry gives an operation, the file name it writes inside the mounted folder and its extra
  // arguments; "path" is added in the loop. "old.csv" is placed in the mount beforehand, so the
  // replace_existing case meets an existing file.
  const Writer writers[] = {
      {"reports.export", "stock.csv", Json::object()},
      {"commercial.export", "report.csv", {{"report", "stock"}}},
      {"commercial.export", "old.csv", {{"report", "stock"}, {"replace_existing", true}}},
      {"products.export", "catalogue.csv", Json::object()},
      {"products.template", "products.csv", Json::object()},
      {"clients.template", "clients.csv", {{"replace_existing", true}}},
      {"commercial.print", "page.html", page},
      {"backup.create", "backup.db", Json::object()},
  };
  for (const auto& mount : testing::kUnwritableFolders) {
    // Each mount kind gets its own output and data folders, so no state carries over from one kind
    // to the next.
    const fs::path out = folder / (std::string(mount.name) + "-out");
    fs::create_directories(out);
    DriverProcess driver(folder / (std::string(mount.name) + "-data"), false,
                         [&] { return !testing::mount_test_folder(out, mount.kind, {{"old.csv", "old"}}); });
    const std::string token = driver.set_up_and_sign_in_admin();
    ASSERT_FALSE(token.empty()) << mount.name;
    for (const Writer& writer : writers) {
      Json args = writer.args;
      args["path"] = (out / writer.file).string();
      const Json request{{"token", token}, {"operation", writer.operation}, {"args", args}};
      // The whole reply must be exactly {"err":"<code>"}, with the code taken from the mount
      // entry.
      EXPECT_EQ(driver.send(dump_json(request)), std::string(R"({"err":")") + mount.code + R"("})")
          << mount.name << ": " << writer.operation << " " << writer.file;
    }
    // The driver must still exit with status 0 after every refusal.
    EXPECT_EQ(driver.finish(), 0) << mount.name;
  }
}

}  // namespace
}  // namespace depot
