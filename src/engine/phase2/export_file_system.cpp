/*
 * The system-backed default of ExportFileSystem: each method makes one POSIX or standard-library
 * call and reports its failure as a generic error_code built from errno, or an empty code on
 * success. system_export_file_system hands out one shared instance of this default.
 */
#include "engine/phase2/export_file_system.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "database/file_publish.hpp"

namespace depot {

namespace {

// Must be read right after the failing call, before anything else can change errno.
std::error_code last_error() { return {errno, std::generic_category()}; }

}  // namespace

std::expected<int, std::error_code> ExportFileSystem::create_new(const std::filesystem::path& path) {
  // O_EXCL with O_CREAT also refuses a link of that name, dangling or not.
  const int descriptor = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (descriptor < 0) return std::unexpected(last_error());
  return descriptor;
}

std::error_code ExportFileSystem::write_all(int descriptor, std::string_view bytes) {
  while (!bytes.empty()) {
    // A write may take fewer bytes than asked: the view drops what was written and the loop sends
    // the rest. An interrupted call is retried from the same place.
    const ssize_t written = ::write(descriptor, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return last_error();
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return {};
}

std::error_code ExportFileSystem::flush(int descriptor) {
  if (::fsync(descriptor) != 0) return last_error();
  return {};
}

void ExportFileSystem::close(int descriptor) { ::close(descriptor); }

std::error_code ExportFileSystem::rename_over(const std::filesystem::path& from, const std::filesystem::path& to) {
  // std::rename replaces an existing `to` here, which rename_over relies on.
  if (std::rename(from.c_str(), to.c_str()) != 0) return last_error();
  return {};
}

std::error_code ExportFileSystem::rename_new(const std::filesystem::path& from, const std::filesystem::path& to) {
  return database::rename_without_replacing(from, to);
}

std::error_code ExportFileSystem::link(const std::filesystem::path& existing, const std::filesystem::path& to) {
  if (::link(existing.c_str(), to.c_str()) != 0) return last_error();
  return {};
}

std::error_code ExportFileSystem::sync_folder(const std::filesystem::path& folder) {
  // The helper only answers yes or no, so every failure becomes io_error whatever its cause.
  if (!database::sync_folder(folder)) return std::make_error_code(std::errc::io_error);
  return {};
}

void ExportFileSystem::remove(const std::filesystem::path& path) {
  std::error_code ignored;
  // The error_code overload keeps a failed removal from throwing.
  std::filesystem::remove(path, ignored);
}

ExportFileSystem& system_export_file_system() {
  // Built on the first call; every later call gets this same object.
  static ExportFileSystem files;
  return files;
}

}  // namespace depot
