// The export file writer: which paths it accepts, how it treats an existing
// target, what it leaves behind when a step fails, and its audit row.
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <iterator>

#include "engine/phase2/export_file_writer.hpp"
#include "engine/engine_fixture.hpp"

namespace depot::testing {
namespace {

namespace fs = std::filesystem;

// Reads in binary mode so that "\r\n" is compared byte for byte; a missing file reads as an empty
// string.
std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void write_file(const fs::path& path, std::string_view text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
}

// Any entry carrying the prefix the writer gives its temporary files counts as a leftover, so each
// failure test can check that nothing was left in the folder.
bool has_temporary_file(const fs::path& folder) {
  for (const auto& entry : fs::directory_iterator(folder)) {
    if (entry.path().filename().string().starts_with(".korvel-export-")) return true;
  }
  return false;
}

class ExportFileWriterTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    out = folder / "out";
    fs::create_directories(out);
  }

  // Returns "" on success and the error code otherwise, so that a test compares codes directly; by
  // default it writes one CSV line to a new name through the real file system.
  std::string write(const fs::path& path, std::string_view bytes = "a;b\r\n", bool replace = false,
                    ExportFileSystem& files = system_export_file_system()) {
    auto result = write_export_file(*state, "user-1", path.string(), bytes, replace, files);
    return result ? std::string() : result.error();
  }

  fs::path out;
};

// The extension is the text after the last point of the final component: a trailing slash, a name
// that begins with its only point, or a point inside a folder name ("/tmp.d/stock") give none,
// while "report." gives an empty extension.
TEST(PathExtension, FinalComponentAfterItsLastPoint) {
  struct Case {
    std::string_view path;
    std::optional<std::string> extension;
  };
  const Case cases[] = {
      {"/tmp/stock.csv", "csv"},   {"/tmp/Stock.CSV", "CSV"},     {"/tmp/a.b.pdf", "pdf"},
      {"/tmp/stock", std::nullopt}, {"/tmp/.csv", std::nullopt},  {"/tmp/..", std::nullopt},
      {"/tmp/x.csv/", std::nullopt}, {"/tmp.d/stock", std::nullopt}, {"report.", ""},
      {"/tmp/r.\xff", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(path_extension(c.path), c.extension) << c.path;
  EXPECT_TRUE(is_csv_extension("/tmp/a.Csv"));
  EXPECT_FALSE(is_csv_extension("/tmp/a.html"));
}

// Only the extension's letters decide, in any case; a name with no extension or only ".csv" is
// refused before anything is written.
TEST_F(ExportFileWriterTest, AcceptsOnlyCsvPdfAndHtmlInAnyCase) {
  struct Case {
    std::string name;
    std::string error;
  };
  const Case cases[] = {{"Stock.CSV", ""},  {"page.Html", ""},  {"doc.pdf", ""},
                        {"stock.txt", "INVALID_PATH"}, {"stock", "INVALID_PATH"}, {".csv", "INVALID_PATH"}};
  for (const auto& c : cases) EXPECT_EQ(write(out / c.name), c.error) << c.name;
}

// The data folder is compared after the path is resolved, not by its text: a link into it is
// refused, while a path that only passes through it (data/sub/../../out) is accepted, and so are a
// different folder also named "data" and a sibling whose name merely begins with "data".
TEST_F(ExportFileWriterTest, RefusesBareNamesMissingFoldersAndTheDataFolder) {
  fs::create_directories(folder / "data" / "sub");
  fs::create_directories(folder / "elsewhere" / "data");
  fs::create_symlink(folder / "data", out / "link-to-data");
  fs::create_directory(folder / "data-old");
  struct Case {
    std::string path;
    std::string error;
  };
  const Case cases[] = {
      {"report.csv", "INVALID_PATH"},
      {(out / "missing" / "report.csv").string(), "INVALID_PATH"},
      {(folder / "data" / "report.csv").string(), "INVALID_PATH"},
      {(folder / "data" / "sub" / "report.csv").string(), "INVALID_PATH"},
      {(out / "link-to-data" / "report.csv").string(), "INVALID_PATH"},
      {(folder / "data" / "sub" / ".." / ".." / "out" / "ok.csv").string(), ""},
      {(folder / "elsewhere" / "data" / "report.csv").string(), ""},
      {(folder / "data-old" / "report.csv").string(), ""},
      {(out / std::string("evil\0.txt.csv", 13)).string(), "INVALID_PATH"},
  };
  for (const auto& c : cases) EXPECT_EQ(write(c.path), c.error) << c.path;
  // A missing folder is refused, not created.
  EXPECT_FALSE(fs::exists(out / "missing"));
  EXPECT_FALSE(fs::exists(folder / "data" / "report.csv"));
  EXPECT_FALSE(fs::exists(out / "evil"));
  // Three rows, one for each accepted case above; refused paths add none.
  EXPECT_EQ(count_audit("COMMERCIAL_EXPORTED"), 3);
}

TEST_F(ExportFileWriterTest, RefusesWhenTheDataFolderCannotBeResolved) {
  // When the data folder no longer exists, the check cannot be made, and the writer refuses rather
  // than skipping it.
  state->data_dir = folder / "gone";
  EXPECT_EQ(write(out / "report.csv"), "INVALID_PATH");
}

// Without replace the existing file keeps its content and no audit row is written; with replace
// the content is swapped, no temporary file remains, and exactly one row is added.
TEST_F(ExportFileWriterTest, ExistingTargetIsKeptUnlessReplaceIsAsked) {
  write_file(out / "report.csv", "old");
  EXPECT_EQ(write(out / "report.csv", "new"), "FILE_EXISTS");
  EXPECT_EQ(read_file(out / "report.csv"), "old");
  EXPECT_EQ(count_audit("COMMERCIAL_EXPORTED"), 0);

  EXPECT_EQ(write(out / "report.csv", "new", true), "");
  EXPECT_EQ(read_file(out / "report.csv"), "new");
  EXPECT_FALSE(has_temporary_file(out));
  EXPECT_EQ(count_audit("COMMERCIAL_EXPORTED"), 1);
}

TEST_F(ExportFileWriterTest, NeverWritesOverAFolderOrALink) {
  fs::create_directory(out / "report.csv");
  write_file(folder / "victim.txt", "keep");
  fs::create_symlink(folder / "victim.txt", out / "linked.csv");
  fs::create_symlink(folder / "nowhere", out / "dangling.csv");
  for (const char* name : {"report.csv", "linked.csv", "dangling.csv"}) {
    // A folder, a link to a file and a dangling link are refused whether or not replace is asked;
    // the link's target stays untouched and the dangling one is not created.
    for (bool replace : {true, false}) EXPECT_EQ(write(out / name, "x", replace), "INVALID_PATH") << name;
  }
  EXPECT_TRUE(fs::is_directory(out / "report.csv"));
  EXPECT_EQ(read_file(folder / "victim.txt"), "keep");
  EXPECT_FALSE(fs::exists(folder / "nowhere"));
  EXPECT_EQ(count_audit("COMMERCIAL_EXPORTED"), 0);
}

TEST_F(ExportFileWriterTest, ZeroBytesMakeAnEmptyFileAndOneAuditRow) {
  // Zero bytes still count as an export: the file exists with size 0 and gets its audit row.
  EXPECT_EQ(write(out / "empty.csv", ""), "");
  EXPECT_TRUE(fs::exists(out / "empty.csv"));
  EXPECT_EQ(fs::file_size(out / "empty.csv"), 0u);
  auto row = state->connection.cached(
      "SELECT actor_id, entity_id FROM audit_logs WHERE action='COMMERCIAL_EXPORTED'");
  ASSERT_TRUE(row);
  ASSERT_TRUE(*(*row)->step());
  // The row's actor is the one passed to write_export_file.
  EXPECT_EQ((*row)->column_text(0), "user-1");
  EXPECT_EQ((*row)->column_text(1), "");
}

// Fails the chosen step, as a full disk would (or with the error given).
class FailingFiles : public ExportFileSystem {
 public:
  // Each value names one overridable call; the chosen call fails, and every other call goes
  // through to the real file system.
  enum class Step { create_temporary, write, flush, rename_new, rename_over, sync_folder };
  // The default error is a full disk; the folder-name tests pass other errors to see how each is
  // classed.
  explicit FailingFiles(Step step, std::errc error = std::errc::no_space_on_device) : step_(step), error_(error) {}

  std::expected<int, std::error_code> create_new(const fs::path& path) override {
    if (step_ == Step::create_temporary) return std::unexpected(full());
    return ExportFileSystem::create_new(path);
  }
  std::error_code write_all(int descriptor, std::string_view bytes) override {
    // Half the bytes really reach the temporary file before the error is returned, so the test
    // also checks that a partly written temporary is removed. The comma discards the base call's
    // result.
    if (step_ == Step::write) return ExportFileSystem::write_all(descriptor, bytes.substr(0, bytes.size() / 2)), full();
    return ExportFileSystem::write_all(descriptor, bytes);
  }
  std::error_code flush(int descriptor) override {
    return step_ == Step::flush ? full() : ExportFileSystem::flush(descriptor);
  }
  std::error_code rename_new(const fs::path& from, const fs::path& to) override {
    return step_ == Step::rename_new ? full() : ExportFileSystem::rename_new(from, to);
  }
  std::error_code rename_over(const fs::path& from, const fs::path& to) override {
    return step_ == Step::rename_over ? full() : ExportFileSystem::rename_over(from, to);
  }
  std::error_code sync_folder(const fs::path& at) override {
    // This step always fails with an I/O error, whatever error was given.
    return step_ == Step::sync_folder ? std::make_error_code(std::errc::io_error) : ExportFileSystem::sync_folder(at);
  }

 private:
  std::error_code full() const { return std::make_error_code(error_); }
  Step step_;
  std::errc error_;
};

TEST_F(ExportFileWriterTest, AFailedStepLeavesTheOldContentOrNothingAndNoAuditRow) {
  using Step = FailingFiles::Step;
  for (Step step : {Step::create_temporary, Step::write, Step::flush, Step::rename_new, Step::rename_over,
                    Step::sync_folder}) {
    const auto label = static_cast<int>(step);
    FailingFiles files(step);
    // No file made in the folder at all: the chosen place cannot be used.
    const std::string code = step == Step::create_temporary ? "INVALID_PATH" : "STORAGE_ERROR";
    // rename_over is reached only when an existing file is replaced, and rename_new only for a new
    // name, so each of those steps runs just the case that uses it.
    const bool names_new_file = step != Step::rename_over;
    if (names_new_file) {
      EXPECT_EQ(write(out / "new.csv", "new content", false, files), code) << label;
      // Even a failure at the last step, the folder sync, must leave no new file under the name.
      EXPECT_FALSE(fs::exists(out / "new.csv")) << label;
    }
    if (step != Step::rename_new) {
      write_file(out / "report.csv", "old");
      EXPECT_EQ(write(out / "report.csv", "new content", true, files), code) << label;
      // For every failing step the replaced file must still hold its old content.
      EXPECT_EQ(read_file(out / "report.csv"), "old") << label;
    }
    EXPECT_FALSE(has_temporary_file(out)) << label;
  }
  EXPECT_EQ(count_audit("COMMERCIAL_EXPORTED"), 0);
}

// A folder that refuses the finished file its name (a read-only remount, a
// sticky folder whose file of that name is another user's) is the chosen
// path's fault; a full disk is not.
TEST_F(ExportFileWriterTest, AFolderThatRefusesTheNameIsThePathsFault) {
  using Step = FailingFiles::Step;
  struct Case {
    Step step;
    std::errc error;
    const char* code;
  };
  // Refusals of the name (read-only file system, permission denied, operation not permitted) are
  // classed as a bad path; a full disk or an I/O error are storage errors.
  const Case cases[] = {
      {Step::rename_new, std::errc::read_only_file_system, "INVALID_PATH"},
      {Step::rename_new, std::errc::permission_denied, "INVALID_PATH"},
      {Step::rename_over, std::errc::operation_not_permitted, "INVALID_PATH"},
      {Step::rename_over, std::errc::no_space_on_device, "STORAGE_ERROR"},
      {Step::rename_new, std::errc::io_error, "STORAGE_ERROR"},
  };
  for (const Case& c : cases) {
    FailingFiles files(c.step, c.error);
    const bool replace = c.step == Step::rename_over;
    write_file(out / "report.csv", "old");
    // For the rename_new cases the target is removed first, so the writer takes its new-name path.
    if (!replace) fs::remove(out / "report.csv");
    const std::string label = std::make_error_code(c.error).message();
    EXPECT_EQ(write(out / "report.csv", "new content", replace, files), c.code) << label;
    EXPECT_EQ(fs::exists(out / "report.csv") ? read_file(out / "report.csv") : "", replace ? "old" : "") << label;
    EXPECT_FALSE(has_temporary_file(out)) << label;
  }
  EXPECT_EQ(count_audit("COMMERCIAL_EXPORTED"), 0);
}

// Another program creates the name while the export is being written.
class FilesWithARival : public ExportFileSystem {
 public:
  // Writes the target just before the writer names its file there, as a race would. The writer
  // must see the name taken and answer FILE_EXISTS, leaving the other file whole.
  std::error_code rename_new(const fs::path& from, const fs::path& to) override {
    write_file(to, "rival");
    return ExportFileSystem::rename_new(from, to);
  }
};

TEST_F(ExportFileWriterTest, ANameTakenMeanwhileIsNeverReplaced) {
  FilesWithARival files;
  EXPECT_EQ(write(out / "report.csv", "ours", false, files), "FILE_EXISTS");
  EXPECT_EQ(read_file(out / "report.csv"), "rival");
  EXPECT_FALSE(has_temporary_file(out));
  EXPECT_EQ(count_audit("COMMERCIAL_EXPORTED"), 0);
}

// The database refuses the audit row (its disk full): the reply says the
// export failed, so the disk must not hold the file.
TEST_F(ExportFileWriterTest, WithoutItsAuditRowNoFileIsNamed) {
  write_file(out / "report.csv", "old");
  // A commit hook that returns nonzero makes SQLite turn the commit into a rollback, so the audit
  // row is refused at commit time.
  const auto refuse_commit = [](void*) { return 1; };
  // Two ways to lose the audit row: first the table is renamed away so that the insert itself
  // fails, then the commit is refused.
  for (bool commit_fails : {false, true}) {
    if (commit_fails) {
      sqlite3_commit_hook(state->connection.handle(), refuse_commit, nullptr);
    } else {
      exec("ALTER TABLE audit_logs RENAME TO audit_logs_away");
    }
    // Any error code will do here; what matters is that no file ends up with the name.
    EXPECT_NE(write(out / "new.csv", "x"), "") << commit_fails;
    EXPECT_FALSE(fs::exists(out / "new.csv")) << commit_fails;
    EXPECT_NE(write(out / "report.csv", "new", true), "") << commit_fails;
    EXPECT_EQ(read_file(out / "report.csv"), "old") << commit_fails;
    EXPECT_FALSE(has_temporary_file(out)) << commit_fails;
    if (commit_fails) {
      sqlite3_commit_hook(state->connection.handle(), nullptr, nullptr);
    } else {
      exec("ALTER TABLE audit_logs_away RENAME TO audit_logs");
    }
  }
  EXPECT_EQ(count_audit("COMMERCIAL_EXPORTED"), 0);
  // Once the table and the commit are restored, one write adds exactly one row, which shows that
  // the failed attempts left none behind.
  EXPECT_EQ(write(out / "new.csv", "x"), "");
  EXPECT_EQ(count_audit("COMMERCIAL_EXPORTED"), 1);
}

// Stops the process for good at one step, once the parent has been told, so
// that the parent can kill it there.
class StoppingFiles : public ExportFileSystem {
 public:
  // half_written stops in the middle of writing the temporary file; named stops at the folder
  // sync, which the last test shows comes after the file has its name.
  enum class Stop { half_written, named };
  StoppingFiles(Stop stop, int tell) : stop_(stop), tell_(tell) {}

  std::error_code write_all(int descriptor, std::string_view bytes) override {
    // In half_written mode write_all never returns, because stop_here does not return.
    if (stop_ != Stop::half_written) return ExportFileSystem::write_all(descriptor, bytes);
    (void)ExportFileSystem::write_all(descriptor, bytes.substr(0, bytes.size() / 2));
    stop_here();
  }
  std::error_code sync_folder(const fs::path& at) override {
    if (stop_ == Stop::named) stop_here();
    return ExportFileSystem::sync_folder(at);
  }

 private:
  // One byte on the pipe tells the parent that the stop has been reached. pause then waits
  // forever, and the loop covers any return caused by a signal.
  [[noreturn]] void stop_here() {
    (void)::write(tell_, "!", 1);
    for (;;) ::pause();
  }
  Stop stop_;
  int tell_;
};

// kill -9 while an export is written: its name holds the whole file or
// nothing, never a part.
TEST_F(ExportFileWriterTest, AKilledExportLeavesTheWholeFileOrNothing) {
  // 4 << 20 is 4,194,304 bytes, so the half write leaves a partial file of 2,097,152 bytes, which
  // cannot be mistaken for the whole one.
  const std::string bytes(4 << 20, 'x');
  for (auto stop : {StoppingFiles::Stop::half_written, StoppingFiles::Stop::named}) {
    const fs::path target = out / (stop == StoppingFiles::Stop::named ? "named.csv" : "half.csv");
    int pipe_ends[2];
    ASSERT_EQ(::pipe(pipe_ends), 0);
    // The child runs the export and parks at the chosen step. If the stop is never reached it
    // calls _exit(1), and the WIFSIGNALED check below fails.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ::close(pipe_ends[0]);
      StoppingFiles files(stop, pipe_ends[1]);
      (void)write_export_file(*state, "user-1", target.string(), bytes, false, files);
      ::_exit(1);  // the stop was never reached
    }
    ::close(pipe_ends[1]);
    char told = 0;
    // Blocks until the child reports that it is parked, so the SIGKILL, which cannot be caught,
    // lands exactly at that step.
    EXPECT_EQ(::read(pipe_ends[0], &told, 1), 1);
    ::close(pipe_ends[0]);
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(WIFSIGNALED(status));
    // If the name exists, it must hold all 4,194,304 bytes; being absent is allowed only for the
    // half-written stop.
    if (fs::exists(target)) {
      EXPECT_EQ(fs::file_size(target), bytes.size()) << target;
    } else {
      EXPECT_EQ(stop, StoppingFiles::Stop::half_written);
    }
  }
  // The named stop comes after the rename, so this file must exist.
  EXPECT_TRUE(fs::exists(out / "named.csv"));
}

}  // namespace
}  // namespace depot::testing
