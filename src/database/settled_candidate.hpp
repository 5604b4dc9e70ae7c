#pragma once
#include <filesystem>

#include "lib/result.hpp"

namespace depot::database {

// A candidate file as SQLite itself would show it, read without writing
// anything beside it. A copy of a file in use comes with its "-wal" log,
// which holds the newest transactions, or with a "-journal" that holds the
// undo record of a transaction cut short; the file read alone would show an
// older or a torn content. Such a candidate is copied with that file into a
// private temporary folder and settled there (the log folded into the file,
// the cut transaction undone); the settled copy is read in its place. The
// private folder goes with the object. A candidate without either file is
// read where it is.
class SettledCandidate {
 public:
  // INVALID_BACKUP when a file is larger than a candidate may be or SQLite
  // cannot settle the copy; STORAGE_ERROR when the copy cannot be made.
  static Result<SettledCandidate> settle(const std::filesystem::path& path);

  SettledCandidate(SettledCandidate&& other) noexcept;
  SettledCandidate& operator=(SettledCandidate&&) = delete;
  ~SettledCandidate();

  // The file to read: the candidate itself or its settled copy.
  const std::filesystem::path& path() const { return path_; }

 private:
  SettledCandidate(std::filesystem::path path, std::filesystem::path private_folder);

  std::filesystem::path path_;
  std::filesystem::path private_folder_;  // empty when the candidate is read in place
};

}  // namespace depot::database
