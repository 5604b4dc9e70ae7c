#pragma once
// A backup candidate, or a file beside it that SQLite would read with it,
// opened once and read only through that descriptor: whatever takes its name
// afterwards, a FIFO included, is never opened.
#include <sys/stat.h>

#include <cstdint>
#include <expected>
#include <filesystem>
#include <vector>

#include "database/sqlite.hpp"
#include "lib/result.hpp"

namespace depot::database {

// Where a file's content lies on this machine, whatever name or mount it is
// reached by.
struct FileIdentity {
  dev_t device = 0;
  ino_t inode = 0;
  bool operator==(const FileIdentity&) const = default;
};

// The file of the live connection and those of its logs ("-wal",
// "-journal") that exist now.
std::vector<FileIdentity> live_file_identities(Connection& live);

class ReadOnlyFile {
 public:
  enum class Refusal { missing, not_plain_file, unreadable };

  // Opens the plain file at `path` for reading, looking twice: at the entry
  // before the open, so that a link, FIFO, socket or device named there is
  // never opened, and at the open descriptor, so that one that took the name
  // in between is never read. The open cannot block (a FIFO that took the
  // name in between opens at once) and does not follow a link.
  static std::expected<ReadOnlyFile, Refusal> open(const std::filesystem::path& path);

  ReadOnlyFile(ReadOnlyFile&& other) noexcept;
  ReadOnlyFile& operator=(ReadOnlyFile&&) = delete;
  ~ReadOnlyFile();

  std::uintmax_t size() const { return static_cast<std::uintmax_t>(attributes_.st_size); }
  FileIdentity identity() const { return {attributes_.st_dev, attributes_.st_ino}; }

  // Copies the bytes read through the descriptor into the new file `to`,
  // readable and writable by its owner only (nothing that exists there is
  // opened). INVALID_BACKUP when more than `limit` bytes come (the file grew
  // after it was opened); STORAGE_ERROR when the copy fails.
  Result<void> copy_to(const std::filesystem::path& to, std::uintmax_t limit) const;

 private:
  ReadOnlyFile(int descriptor, const struct stat& attributes) : descriptor_(descriptor), attributes_(attributes) {}
  int descriptor_ = -1;
  struct stat attributes_ {};
};

}  // namespace depot::database
