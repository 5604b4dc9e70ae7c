// The export file writer: which paths it accepts, how it treats an existing
// target, what it leaves behind when a step fails, and its audit row.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "engine/phase2/export_file_writer.hpp"
#include "engine/engine_fixture.hpp"

namespace depot::testing {
namespace {

namespace fs = std::filesystem;

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void write_file(const fs::path& path, std::string_view text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
}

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

  std::string write(const fs::path& path, std::string_view bytes = "a;b\r\n", bool replace = false,
                    ExportFileSystem& files = system_export_file_system()) {
    auto result = write_export_file(*state, "user-1", path.string(), bytes, replace, files);
    return result ? std::string() : result.error();
  }

  fs::path out;
};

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

TEST_F(ExportFileWriterTest, AcceptsOnlyCsvPdfAndHtmlInAnyCase) {
  struct Case {
    std::string name;
    std::string error;
  };
  const Case cases[] = {{"Stock.CSV", ""},  {"page.Html", ""},  {"doc.pdf", ""},
                        {"stock.txt", "INVALID_PATH"}, {"stock", "INVALID_PATH"}, {".csv", "INVALID_PATH"}};
  for (const auto& c : cases) EXPECT_EQ(write(out / c.name), c.error) << c.name;
}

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
  EXPECT_FALSE(fs::exists(out / "missing"));
  EXPECT_FALSE(fs::exists(folder / "data" / "report.csv"));
  EXPECT_FALSE(fs::exists(out / "evil"));
  EXPECT_EQ(count_audit("COMMERCIAL_EXPORTED"), 3);
}

TEST_F(ExportFileWriterTest, RefusesWhenTheDataFolderCannotBeResolved) {
  state->data_dir = folder / "gone";
  EXPECT_EQ(write(out / "report.csv"), "INVALID_PATH");
}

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

TEST_F(ExportFileWriterTest, NeverReplacesAFolderOrALink) {
  fs::create_directory(out / "report.csv");
  write_file(folder / "victim.txt", "keep");
  fs::create_symlink(folder / "victim.txt", out / "linked.csv");
  fs::create_symlink(folder / "nowhere", out / "dangling.csv");
  for (const char* name : {"report.csv", "linked.csv", "dangling.csv"}) {
    EXPECT_EQ(write(out / name, "x", true), "INVALID_PATH") << name;
    EXPECT_EQ(write(out / name, "x", false), "FILE_EXISTS") << name;
  }
  EXPECT_EQ(read_file(folder / "victim.txt"), "keep");
  EXPECT_FALSE(fs::exists(folder / "nowhere"));
  EXPECT_EQ(count_audit("COMMERCIAL_EXPORTED"), 0);
}

TEST_F(ExportFileWriterTest, ZeroBytesMakeAnEmptyFileAndOneAuditRow) {
  EXPECT_EQ(write(out / "empty.csv", ""), "");
  EXPECT_TRUE(fs::exists(out / "empty.csv"));
  EXPECT_EQ(fs::file_size(out / "empty.csv"), 0u);
  auto row = state->connection.cached(
      "SELECT actor_id, entity_id FROM audit_logs WHERE action='COMMERCIAL_EXPORTED'");
  ASSERT_TRUE(row);
  ASSERT_TRUE(*(*row)->step());
  EXPECT_EQ((*row)->column_text(0), "user-1");
  EXPECT_EQ((*row)->column_text(1), "");
}

// Fails the chosen step of the n-th file it is asked to create.
class FailingFiles : public ExportFileSystem {
 public:
  enum class Step { write, flush, rename, create_temporary };
  explicit FailingFiles(Step step) : step_(step) {}

  std::expected<int, std::error_code> create_new(const fs::path& path) override {
    if (step_ == Step::create_temporary && path.filename().string().starts_with(".korvel-export-")) {
      return std::unexpected(std::make_error_code(std::errc::no_space_on_device));
    }
    return ExportFileSystem::create_new(path);
  }
  std::error_code write_all(int descriptor, std::string_view bytes) override {
    if (step_ == Step::write) return ExportFileSystem::write_all(descriptor, bytes.substr(0, 1)), full();
    return ExportFileSystem::write_all(descriptor, bytes);
  }
  std::error_code flush(int descriptor) override {
    return step_ == Step::flush ? full() : ExportFileSystem::flush(descriptor);
  }
  std::error_code rename_over(const fs::path& from, const fs::path& to) override {
    return step_ == Step::rename ? full() : ExportFileSystem::rename_over(from, to);
  }

 private:
  static std::error_code full() { return std::make_error_code(std::errc::no_space_on_device); }
  Step step_;
};

TEST_F(ExportFileWriterTest, AFailedReplacementKeepsTheOldContentAndNoTemporaryFile) {
  using Step = FailingFiles::Step;
  for (Step step : {Step::write, Step::flush, Step::rename, Step::create_temporary}) {
    write_file(out / "report.csv", "old");
    FailingFiles files(step);
    EXPECT_EQ(write(out / "report.csv", "new content", true, files), "STORAGE_ERROR");
    EXPECT_EQ(read_file(out / "report.csv"), "old");
    EXPECT_FALSE(has_temporary_file(out));
  }
  EXPECT_EQ(count_audit("COMMERCIAL_EXPORTED"), 0);
}

TEST_F(ExportFileWriterTest, AFailedNewFileIsRemovedAndNotAudited) {
  using Step = FailingFiles::Step;
  for (Step step : {Step::write, Step::flush}) {
    FailingFiles files(step);
    EXPECT_EQ(write(out / "report.csv", "new content", false, files), "STORAGE_ERROR");
    EXPECT_FALSE(fs::exists(out / "report.csv"));
  }
  EXPECT_EQ(count_audit("COMMERCIAL_EXPORTED"), 0);
}

TEST_F(ExportFileWriterTest, AnAuditFailureIsAnsweredWhileTheFileStaysWritten) {
  exec("DROP TABLE audit_logs");
  EXPECT_EQ(write(out / "report.csv", "x"), "STORAGE_ERROR");
  EXPECT_EQ(read_file(out / "report.csv"), "x");
}

}  // namespace
}  // namespace depot::testing
