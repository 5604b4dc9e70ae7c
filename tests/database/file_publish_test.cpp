// Naming a finished file: it takes a free name whole, and never replaces
// anything that holds the name already.
#include <gtest/gtest.h>

#include "database/file_publish.hpp"
#include "database_fixture.hpp"

namespace depot::database::testing {
namespace {

namespace fs = std::filesystem;

// The content arrives whole under the free name, and the temporary name no longer exists.
TEST(PublishNewFile, TakesAFreeNameAndLeavesNoTemporaryFile) {
  TempFolder folder;
  write_file_bytes(folder.file(".part"), "whole content");
  ASSERT_TRUE(publish_new_file(folder.file(".part"), folder.file("report.csv")));
  EXPECT_EQ(read_file_bytes(folder.file("report.csv")), "whole content");
  EXPECT_FALSE(fs::exists(folder.file(".part")));
}

// Every kind of entry at the target name, even a link to nothing, must make publishing fail with
// FILE_EXISTS. The entry must keep its type, and the temporary file must keep its content for the
// caller.
TEST(PublishNewFile, NeverReplacesWhatHoldsTheName) {
  TempFolder folder;
  write_file_bytes(folder.file("victim"), "keep");
  const struct {
    const char* name;
    void (*make)(const fs::path& at, const fs::path& victim);
  } takers[] = {
      {"file", [](const fs::path& at, const fs::path&) { write_file_bytes(at, "old"); }},
      {"folder", [](const fs::path& at, const fs::path&) { fs::create_directory(at); }},
      {"link", [](const fs::path& at, const fs::path& victim) { fs::create_symlink(victim, at); }},
      {"dangling link", [](const fs::path& at, const fs::path& victim) { fs::create_symlink(victim / "none", at); }},
  };
  for (const auto& taker : takers) {
    const fs::path target = folder.file(std::string(taker.name) + ".csv");
    taker.make(target, folder.file("victim"));
    // symlink_status, so a link is compared as a link and not as what it points to.
    const fs::file_type type_before = fs::symlink_status(target).type();
    // Rewritten each round so every attempt starts from a present source.
    write_file_bytes(folder.file(".part"), "new");
    auto published = publish_new_file(folder.file(".part"), target);
    ASSERT_FALSE(published) << taker.name;
    EXPECT_EQ(published.error(), "FILE_EXISTS") << taker.name;
    EXPECT_EQ(fs::symlink_status(target).type(), type_before) << taker.name;
    EXPECT_EQ(read_file_bytes(folder.file(".part")), "new") << taker.name;
  }
  // Neither the file that held the name nor the link's target was overwritten.
  EXPECT_EQ(read_file_bytes(folder.file("file.csv")), "old");
  EXPECT_EQ(read_file_bytes(folder.file("victim")), "keep");
}

// A missing source fails with STORAGE_ERROR and creates nothing at the target. sync_folder fails
// the same way on a missing folder and succeeds on an existing one.
TEST(PublishNewFile, AMissingTemporaryFileOrFolderIsAStorageError) {
  TempFolder folder;
  EXPECT_EQ(publish_new_file(folder.file(".none"), folder.file("a.csv")).error(), "STORAGE_ERROR");
  EXPECT_FALSE(fs::exists(folder.file("a.csv")));
  EXPECT_EQ(sync_folder(folder.file("missing")).error(), "STORAGE_ERROR");
  EXPECT_TRUE(sync_folder(folder.path()));
}

}  // namespace
}  // namespace depot::database::testing
