// Every operation that takes a path refuses, before anything is written, a
// relative path and a NUL byte. Those that write refuse any entry that is not
// a plain file of its own; those that read a backup candidate follow a link
// and refuse what is not a plain file after it as no backup. Special entries
// stay as they were.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>

#include "document_output/pdf_export.hpp"
#include "phase2/phase2_fixture.hpp"
#include "support/special_files.hpp"

namespace depot::testing {
namespace {

namespace fs = std::filesystem;

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class ChosenPaths : public Phase2Test {
 protected:
  // One folder per operation, holding an entry of each kind under names with
  // the operation's extension; "real" is a plain file (a valid backup).
  fs::path entries_for(const std::string& extension) {
    const fs::path at = folder / ("op-" + std::to_string(++folders_));
    fs::create_directories(at / ("dir." + extension));
    make_fifo(at / ("fifo." + extension));
    make_socket(at / ("socket." + extension));
    fs::copy_file(backup, at / ("real." + extension));
    fs::create_symlink(at / ("real." + extension), at / ("link." + extension));
    return at;
  }

  void expect_entries_kept(const fs::path& at, const std::string& extension, const std::string& operation) {
    EXPECT_TRUE(fs::is_directory(at / ("dir." + extension))) << operation;
    EXPECT_TRUE(fs::is_fifo(fs::symlink_status(at / ("fifo." + extension)))) << operation;
    EXPECT_TRUE(fs::is_socket(fs::symlink_status(at / ("socket." + extension)))) << operation;
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(at / ("link." + extension)))) << operation;
    EXPECT_EQ(read_file(at / ("real." + extension)), read_file(backup)) << operation;
  }

  fs::path backup;
  int folders_ = 0;
};

TEST_F(ChosenPaths, EachPathTakingOperationRefusesAllButAbsolutePlainFiles) {
  backup = folder / "backup.db";
  ASSERT_TRUE(admin_call("backup.create", {{"path", backup.string()}}));

  using Call = std::function<std::string(const std::string& path)>;
  const auto operation = [this](const char* name, Json extra = Json::object()) -> Call {
    return [this, name, extra](const std::string& path) {
      Json args = extra;
      args["path"] = path;
      auto answer = admin_call(name, args);
      return answer ? std::string() : answer.error();
    };
  };
  const auto pdf_check = [this](const std::string& path) {
    auto answer = check_document_pdf_path(*state, admin, {{"path", path}, {"replace_existing", true}});
    return answer ? std::string() : answer.error();
  };
  const Json replace = {{"replace_existing", true}};
  const Json page = {{"title", "T"}, {"headers", {"A"}}, {"rows", Json::array()}, {"details", Json::array()},
                     {"replace_existing", true}};
  struct Operation {
    std::string name;
    std::string extension;
    Call call;
    bool reads;  // takes an existing file rather than making one
  };
  // backup.restore last: it ends the session.
  const Operation operations[] = {
      {"backup.create", "db", operation("backup.create"), false},
      {"backup.inspect", "db", operation("backup.inspect"), true},
      {"reports.export", "csv", operation("reports.export"), false},
      {"commercial.export", "csv", operation("commercial.export", {{"report", "stock"}, {"replace_existing", true}}), false},
      {"products.export", "csv", operation("products.export", replace), false},
      {"products.template", "csv", operation("products.template", replace), false},
      {"clients.template", "csv", operation("clients.template", replace), false},
      {"commercial.print", "html", operation("commercial.print", page), false},
      {"PDF path check", "pdf", pdf_check, false},
      {"backup.restore", "db", operation("backup.restore"), true},
  };
  for (const Operation& op : operations) {
    const fs::path at = entries_for(op.extension);
    // A candidate is read through its link: "link" names the real backup.
    const std::string fine = (at / ((op.reads ? "link." : "new.") + op.extension)).string();
    const std::string relative = fs::relative(fine, fs::current_path()).string();
    const std::string with_nul = (at / "x").string() + std::string(1, '\0') + "." + op.extension;
    const std::string special_code = op.reads ? "INVALID_BACKUP" : "INVALID_PATH";
    for (const std::string& refused : {relative, with_nul}) {
      EXPECT_EQ(op.call(refused), "INVALID_PATH") << op.name << ": " << refused;
    }
    for (const char* special : {"dir.", "fifo.", "socket."}) {
      EXPECT_EQ(op.call((at / (special + op.extension)).string()), special_code) << op.name << ": " << special;
    }
    if (!op.reads) {
      EXPECT_EQ(op.call((at / ("link." + op.extension)).string()), "INVALID_PATH") << op.name;
    }
    expect_entries_kept(at, op.extension, op.name);
    EXPECT_FALSE(fs::exists(at / "x")) << op.name;
    EXPECT_EQ(op.call(fine), "") << op.name;
  }
}

}  // namespace
}  // namespace depot::testing
