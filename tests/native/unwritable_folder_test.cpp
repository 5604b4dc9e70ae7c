// The PDF job through the driver, on a folder that cannot take the file: a
// read-only folder is the path's fault (INVALID_PATH), a full disk is the
// storage's (STORAGE_ERROR).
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

// The test is skipped, with the reason given, where no test folder can be mounted.
TEST(UnwritablePdfFolder, ThePdfJobAnswersInvalidPathOrStorageError) {
  if (auto reason = testing::test_mounts_unavailable()) GTEST_SKIP() << "cannot mount a test folder here: " << *reason;
  ::signal(SIGPIPE, SIG_IGN);
  // mkdtemp replaces the six X's with a unique name and creates that folder in place, so the
  // string must stay writable; a null result fails the test.
  std::string pattern = (fs::temp_directory_path() / "depot-unwritable-pdf-XXXXXX").string();
  ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
  const fs::path folder = pattern;
  for (const auto& mount : testing::kUnwritableFolders) {
    // Each mount kind gets its own output and data folders.
    const fs::path out = folder / (std::string(mount.name) + "-out");
    fs::create_directories(out);
    // The callback mounts the output folder with an old.pdf already in it, so the second target
    // has a file to replace.
    DriverProcess driver(folder / (std::string(mount.name) + "-data"), /*display=*/true,
                         [&] { return !testing::mount_test_folder(out, mount.kind, {{"old.pdf", "old"}}); });
    const std::string token = driver.set_up_and_sign_in_admin();
    ASSERT_FALSE(token.empty()) << mount.name;
    // A new file and a replaced old one must both fail with the mount's own code.
    for (const Json& target : {Json{{"path", (out / "new.pdf").string()}},
                               Json{{"path", (out / "old.pdf").string()}, {"replace_existing", true}}}) {
      Json args = {{"title", "Etat du stock"}, {"headers", {"Produit"}}, {"rows", {{"Vis M6"}}},
                   {"details", Json::array()}, {"language", "fr"}, {"orientation", "portrait"}};
      args.update(target);
      const Json request{{"document", "pdf"}, {"token", token}, {"args", args}};
      // The reply must be exactly the error object, as {"err":"INVALID_PATH"} for a read-only
      // folder.
      EXPECT_EQ(driver.send(dump_json(request)), std::string(R"({"err":")") + mount.code + R"("})")
          << mount.name << ": " << target;
    }
    EXPECT_EQ(driver.finish(), 0) << mount.name;
  }
  // The error_code overload keeps a failed removal from throwing.
  std::error_code ignored;
  fs::remove_all(folder, ignored);
}

}  // namespace
}  // namespace depot
