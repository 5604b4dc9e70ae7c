/*
 * Checks where the data folder is placed and how it is opened. resolve_data_dir builds the path
 * from XDG_DATA_HOME when that is an absolute path, and from HOME otherwise. open_app_state
 * creates any missing folders, reuses an existing one, and returns STORAGE_ERROR when the folder
 * cannot be made. ScopedEnv sets and restores the environment for each case, and mode_of reads
 * permission bits back.
 */
#include "lib/startup.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>

namespace depot {
namespace {

namespace fs = std::filesystem;

// Sets an environment variable for the scope of one test.
class ScopedEnv {
 public:
  // Remembers any current value. A nullopt value unsets the variable; any other value overwrites
  // it.
  ScopedEnv(const char* name, std::optional<std::string> value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value) {
      ::setenv(name, value->c_str(), 1);
    } else {
      ::unsetenv(name);
    }
  }
  // Restores the remembered value, or unsets the variable if there was none before.
  ~ScopedEnv() {
    if (old_) {
      ::setenv(name_, old_->c_str(), 1);
    } else {
      ::unsetenv(name_);
    }
  }

 private:
  // Only the pointer is kept, so the name passed in must outlive the object.
  const char* name_;
  std::optional<std::string> old_;
};

unsigned mode_of(const fs::path& path) {
  struct stat info {};
  EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
  // The mask keeps only the permission bits, dropping the file-type bits of st_mode, so 0700
  // compares directly.
  return info.st_mode & 0777;
}

class Startup : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/depotone-startup-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    folder = pattern;
  }
  void TearDown() override { fs::remove_all(folder); }
  fs::path folder;
};

TEST_F(Startup, DataFolderFollowsXdgDataHomeOrTheHomeFolder) {
  struct Case {
    std::optional<std::string> xdg;
    fs::path expected;
  };
  const fs::path home = folder / "home";
  // An unset, empty or relative XDG_DATA_HOME falls back to HOME/.local/share.
  const Case cases[] = {
      {(folder / "xdg").string(), folder / "xdg" / "org.korvel.depotone"},
      {std::nullopt, home / ".local/share/org.korvel.depotone"},
      {"", home / ".local/share/org.korvel.depotone"},
      {"relative/share", home / ".local/share/org.korvel.depotone"},  // a relative value is ignored
  };
  ScopedEnv home_env("HOME", home.string());
  for (const Case& c : cases) {
    ScopedEnv xdg_env("XDG_DATA_HOME", c.xdg);
    auto resolved = resolve_data_dir();
    ASSERT_TRUE(resolved) << resolved.error();
    EXPECT_EQ(*resolved, c.expected) << c.xdg.value_or("(unset)");
  }
}

TEST_F(Startup, CreatesTheMissingFoldersPrivateAndReusesAnExistingOne) {
  // Two parent folders, "a" and "b", do not exist yet, so creation has to go several levels deep.
  const fs::path data_dir = folder / "a" / "b" / "org.korvel.depotone";
  {
    auto state = open_app_state(data_dir);
    ASSERT_TRUE(state) << state.error();
    EXPECT_EQ((*state)->data_dir, data_dir);
    EXPECT_TRUE((*state)->sessions.empty());
    EXPECT_TRUE((*state)->login_attempts.empty());
  }
  // Every folder created along the way, not just the last one, is made 0700, and the database file
  // is 0600.
  EXPECT_EQ(mode_of(folder / "a"), 0700u);
  EXPECT_EQ(mode_of(data_dir), 0700u);
  EXPECT_EQ(mode_of(data_dir / "stock.db"), 0600u);

  // An existing folder is used as it is: its mode and its files stay.
  fs::permissions(data_dir, fs::perms(0750));
  std::ofstream(data_dir / "note.txt") << "kept";
  auto again = open_app_state(data_dir);
  ASSERT_TRUE(again) << again.error();
  EXPECT_EQ(mode_of(data_dir), 0750u);
  EXPECT_TRUE(fs::exists(data_dir / "note.txt"));
}

TEST_F(Startup, AFolderThatCannotBeCreatedIsAStorageError) {
  std::ofstream(folder / "file") << "not a folder";
  // Both a path under a regular file and an empty path fail with STORAGE_ERROR rather than some
  // other code.
  for (const fs::path& data_dir : {folder / "file" / "org.korvel.depotone", fs::path()}) {
    auto state = open_app_state(data_dir);
    ASSERT_FALSE(state) << data_dir;
    EXPECT_EQ(state.error(), "STORAGE_ERROR");
  }
}

}  // namespace
}  // namespace depot
