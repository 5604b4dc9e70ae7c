// Two programs on one data folder: while one restores a backup, every posting
// the other was told is saved is either in the safety copy the restore kept
// or in the restored file; the others were refused with their code.
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <atomic>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "database/sqlite.hpp"
#include "lib/request_command.hpp"
#include "support/driver_process.hpp"

namespace depot {
namespace {

namespace fs = std::filesystem;
using database::Connection;
using testing::DriverProcess;

// Gives each test a fresh temporary folder with an empty data subfolder for the driver processes,
// and removes it afterwards.
class SharedDataFolder : public ::testing::Test {
 protected:
  // SIGPIPE is ignored so that writing to a driver that has exited returns an error instead of
  // ending the test process. mkdtemp replaces the XXXXXX in the buffer itself, hence the mutable
  // pattern.data().
  void SetUp() override {
    ::signal(SIGPIPE, SIG_IGN);
    std::string pattern = (fs::temp_directory_path() / "depot-shared-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    folder = pattern;
    data = folder / "data";
    fs::create_directories(data);
  }
  void TearDown() override {
    // Errors are ignored, so a failed removal does not fail the test.
    std::error_code ignored;
    fs::remove_all(folder, ignored);
  }

  static Connection open(const fs::path& file, int flags) {
    // The 5000 ms busy timeout lets a read wait for locks held by the driver processes. On failure
    // the test is marked failed and an unopened Connection is returned.
    auto connection = Connection::open(file.string(), flags | SQLITE_OPEN_NOMUTEX);
    if (!connection || !connection->set_busy_timeout(5000)) {
      ADD_FAILURE() << "cannot open " << file;
      return Connection();
    }
    return std::move(*connection);
  }

  // The request ids of `file`'s postings.
  static std::vector<std::string> posted(const fs::path& file) {
    Connection connection = open(file, SQLITE_OPEN_READONLY);
    std::vector<std::string> ids;
    auto statement = connection.prepare("SELECT request_id FROM document_requests");
    EXPECT_TRUE(statement);
    while (statement && statement->step().value_or(false)) ids.push_back(statement->column_text(0));
    return ids;
  }

  static std::string request(const std::string& token, const char* operation, const Json& args) {
    // One request line holds the token, the operation name and its arguments.
    return dump_json(Json{{"token", token}, {"operation", operation}, {"args", args}});
  }

  fs::path folder;
  fs::path data;
};

TEST_F(SharedDataFolder, ARestoreLosesNoPostingAnotherProgramWasToldIsSaved) {
  DriverProcess restoring(data);
  // The first driver creates the admin and signs in, and its token drives the backup and the
  // restore.
  const std::string restorer = restoring.set_up_and_sign_in_admin();
  ASSERT_FALSE(restorer.empty());
  {
    // Enough content that the restore works for a while.
    Connection live = open(data / "stock.db", SQLITE_OPEN_READWRITE);
    // 20000 categories, each with 400 hex characters of random notes, make the file large.
    ASSERT_TRUE(live.exec(
        "INSERT INTO warehouses(id,name,code,active) VALUES('W1','Main','W1',1);"
        "INSERT INTO products(id,sku,name,unit_id,active) VALUES('P1','SKU1','Marteau','piece',1);"
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<20000) "
        "INSERT INTO categories(id,name,notes) SELECT 'c'||i,'Catégorie '||i,hex(randomblob(200)) FROM n;"));
  }
  const fs::path backup = folder / "backup.db";
  // The backup is taken before any posting, so it holds none of them.
  ASSERT_EQ(restoring.send(request(restorer, "backup.create", {{"path", backup.string()}})), R"({"ok":{"ok":true}})");

  DriverProcess posting(data);
  // The second program signs in with a request that carries no token. Parsing with exceptions off
  // turns a malformed reply into a failed contains check instead of a throw.
  Json login = Json::parse(
      posting.send(R"({"operation":"auth.login","args":{"username":"admin","password":"motdepasse-admin"}})"), nullptr,
      false);
  ASSERT_TRUE(login.contains("ok")) << login.dump();
  const std::string poster = login["ok"]["token"].get<std::string>();

  // restored and answered are shared with the posting thread, hence the atomics. acknowledged and
  // refusals are read only after join.
  std::atomic<bool> restored = false;
  std::atomic<int> answered = 0;
  std::vector<std::string> acknowledged;
  std::vector<std::string> refusals;
  std::thread postings([&] {
    // Some postings after the restore too, on the restored content.
    for (int n = 0, after = 0; after < 20; ++n) {
      if (restored) ++after;
      const std::string id = "b-" + std::to_string(n);
      const Json reply = Json::parse(
          posting.send(request(poster, "stock.post",
                               {{"kind", "entry"},
                                {"date", "2025-03-14"},
                                {"warehouse_id", "W1"},
                                {"reason", "livraison"},
                                {"request_id", id},
                                {"lines", Json::array({{{"product_id", "P1"}, {"quantity", 1000}}})}})),
          nullptr, false);
      if (reply.contains("ok")) {
        // An ok reply means the program was told the posting is saved, so its id must survive in
        // one of the two files.
        acknowledged.push_back(id);
      } else {
        // The refusal code, or the whole reply when it has no err field.
        refusals.push_back(reply.value("err", reply.dump()));
      }
      ++answered;
    }
  });
  // The restore begins once the other program has posted for a moment.
  while (answered < 5) std::this_thread::yield();
  const std::string reply = restoring.send(request(restorer, "backup.restore", {{"path", backup.string()}}));
  // send returns only with the restore's reply, so restored is set after the restore has finished.
  restored = true;
  postings.join();
  EXPECT_EQ(reply, R"({"ok":{"ok":true,"reauthenticate":true}})");
  EXPECT_EQ(restoring.finish(), 0);
  EXPECT_EQ(posting.finish(), 0);

  std::vector<fs::path> safety_copies;
  // Exactly one pre-restore- file must be kept in the data folder.
  for (const auto& entry : fs::directory_iterator(data))
    if (entry.path().filename().string().starts_with("pre-restore-")) safety_copies.push_back(entry.path());
  ASSERT_EQ(safety_copies.size(), 1u);
  const std::vector<std::string> before = posted(safety_copies[0]);
  const std::vector<std::string> after = posted(data / "stock.db");
  std::vector<std::string> lost;
  // An acknowledged id found in neither the safety copy nor the restored file counts as lost.
  for (const std::string& id : acknowledged) {
    if (std::ranges::find(before, id) == before.end() && std::ranges::find(after, id) == after.end())
      lost.push_back(id);
  }
  EXPECT_TRUE(lost.empty()) << lost.size() << " of " << acknowledged.size() << " acknowledged postings lost, from "
                            << lost.front();
  // Both files must hold postings, so neither side of the check passes by being empty.
  EXPECT_FALSE(before.empty());
  EXPECT_FALSE(after.empty());
  // A refused posting may only have failed with STORAGE_ERROR.
  for (const std::string& code : refusals) EXPECT_EQ(code, "STORAGE_ERROR");
}

}  // namespace
}  // namespace depot
