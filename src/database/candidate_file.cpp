#include "database/candidate_file.hpp"

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <span>
#include <string>

namespace depot::database {

namespace {

// Closes a descriptor when it goes out of scope.
struct Descriptor {
  int value;
  ~Descriptor() {
    if (value >= 0) ::close(value);
  }
};

// Reads up to `count` bytes of `from` at `offset` through `buffer` and writes
// them at the end of `to`: the number copied (0 at the end of `from`), or -1.
ssize_t read_and_write(int from, off_t offset, int to, std::size_t count, std::span<char> buffer) {
  const ssize_t read = ::pread(from, buffer.data(), std::min(count, buffer.size()), offset);
  if (read <= 0) return read;
  for (ssize_t written = 0; written < read;) {
    const ssize_t n = ::write(to, buffer.data() + written, static_cast<std::size_t>(read - written));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return -1;
    written += n;
  }
  return read;
}

}  // namespace

std::vector<FileIdentity> live_file_identities(Connection& live) {
  std::vector<FileIdentity> identities;
  const char* name = sqlite3_db_filename(live.handle(), "main");
  if (name == nullptr || *name == '\0') return identities;
  for (const char* file : {name, sqlite3_filename_wal(name), sqlite3_filename_journal(name)}) {
    struct stat attributes {};
    if (file != nullptr && ::stat(file, &attributes) == 0) identities.push_back({attributes.st_dev, attributes.st_ino});
  }
  return identities;
}

std::expected<ReadOnlyFile, ReadOnlyFile::Refusal> ReadOnlyFile::open(const std::filesystem::path& path) {
  struct stat entry {};
  if (::lstat(path.c_str(), &entry) != 0) {
    return std::unexpected(errno == ENOENT ? Refusal::missing : Refusal::unreadable);
  }
  if (!S_ISREG(entry.st_mode)) return std::unexpected(Refusal::not_plain_file);
  const int descriptor = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC);
  if (descriptor < 0) {
    if (errno == ENOENT) return std::unexpected(Refusal::missing);
    // A link (ELOOP), a socket (ENXIO): no plain file took the name.
    return std::unexpected(errno == ELOOP || errno == ENXIO ? Refusal::not_plain_file : Refusal::unreadable);
  }
  struct stat attributes {};
  if (::fstat(descriptor, &attributes) != 0) {
    ::close(descriptor);
    return std::unexpected(Refusal::unreadable);
  }
  if (!S_ISREG(attributes.st_mode)) {
    ::close(descriptor);
    return std::unexpected(Refusal::not_plain_file);
  }
  return ReadOnlyFile(descriptor, attributes);
}

ReadOnlyFile::ReadOnlyFile(ReadOnlyFile&& other) noexcept
    : descriptor_(other.descriptor_), attributes_(other.attributes_) {
  other.descriptor_ = -1;
}

ReadOnlyFile::~ReadOnlyFile() {
  if (descriptor_ >= 0) ::close(descriptor_);
}

Result<void> ReadOnlyFile::copy_to(const std::filesystem::path& to, std::uintmax_t limit) const {
  const Descriptor copy{::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600)};
  if (copy.value < 0) return fail("STORAGE_ERROR");
  std::uintmax_t total = 0;
  bool in_kernel = true;
  std::vector<char> buffer;  // for a copy the kernel does not make itself
  for (;;) {
    // One byte past the limit is enough to know the file is too large.
    const auto wanted = static_cast<std::size_t>(std::min<std::uintmax_t>(limit + 1 - total, 1 << 30));
    auto offset = static_cast<off_t>(total);
    const ssize_t copied = in_kernel ? ::copy_file_range(descriptor_, &offset, copy.value, nullptr, wanted, 0)
                                     : read_and_write(descriptor_, offset, copy.value, wanted, buffer);
    // Not offered between these two files (another file system, an older
    // kernel): read and write instead.
    if (copied < 0 && in_kernel && (errno == EXDEV || errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP)) {
      in_kernel = false;
      buffer.resize(1 << 16);
      continue;
    }
    if (copied < 0 && errno == EINTR) continue;
    if (copied < 0) return fail("STORAGE_ERROR");
    if (copied == 0) return {};
    total += static_cast<std::uintmax_t>(copied);
    if (total > limit) return fail("INVALID_BACKUP");
  }
}

}  // namespace depot::database
