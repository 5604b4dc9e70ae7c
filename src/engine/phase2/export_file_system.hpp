#pragma once
// The few file-system calls of the export file writer, behind one small class
// so that tests can make a single step fail (a full disk, a failed rename) or
// stop the process at a chosen step, without a real failing device. The
// default instance calls the system.
#include <expected>
#include <filesystem>
#include <string_view>
#include <system_error>

namespace depot {

class ExportFileSystem {
 public:
  virtual ~ExportFileSystem() = default;

  // Creates `path` as a new file open for writing and returns its descriptor.
  // Never opens an existing name, a link included (EEXIST then).
  virtual std::expected<int, std::error_code> create_new(const std::filesystem::path& path);
  // Writes every byte (retrying short writes).
  virtual std::error_code write_all(int descriptor, std::string_view bytes);
  // Flushes the file's buffers to the disk.
  virtual std::error_code flush(int descriptor);
  virtual void close(int descriptor);
  // Renames `from` to `to`, replacing an existing `to`.
  virtual std::error_code rename_over(const std::filesystem::path& from, const std::filesystem::path& to);
  // Renames `from` to `to` unless that name exists (file_exists then).
  virtual std::error_code rename_new(const std::filesystem::path& from, const std::filesystem::path& to);
  // Gives the file `existing` the second name `to` (a hard link).
  virtual std::error_code link(const std::filesystem::path& existing, const std::filesystem::path& to);
  // Flushes the folder's entries (its names) to the disk.
  virtual std::error_code sync_folder(const std::filesystem::path& folder);
  // Removes the file; a failure is ignored by every caller.
  virtual void remove(const std::filesystem::path& path);
};

ExportFileSystem& system_export_file_system();

}  // namespace depot
