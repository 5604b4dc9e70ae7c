#pragma once
#include <filesystem>
#include <span>

#include "database/candidate_file.hpp"
#include "lib/result.hpp"

namespace depot::database {

// A candidate file as SQLite itself would show it, copied into a private
// temporary folder that only this user may enter: SQLite opens files by name,
// so it is never handed the candidate by the name the user gave, under which
// something else may lie by the time it opens it. The candidate, and its "-wal" log (the newest
// transactions of a file copied while in use) or "-journal" (the undo record
// of a transaction cut short) when one lies beside it, are each opened once
// and copied through that descriptor; the copy is then settled (the log
// folded into the file, the cut transaction undone), so it holds what the
// file read alone would not. Nothing is written beside the candidate. The
// private folder goes with the object.
class SettledCandidate {
 public:
  // INVALID_PATH when nothing is at `path` or it is one of the `live` files
  // (the live database or its log, under another name or mount), as is a
  // file beside it; INVALID_BACKUP when it is no plain file, a file is larger
  // than a candidate may be, or SQLite cannot settle the copy; STORAGE_ERROR
  // when the copy cannot be made.
  static Result<SettledCandidate> settle(const std::filesystem::path& path, std::span<const FileIdentity> live);

  SettledCandidate(SettledCandidate&& other) noexcept;
  SettledCandidate& operator=(SettledCandidate&&) = delete;
  ~SettledCandidate();

  // The settled copy to read.
  const std::filesystem::path& path() const { return path_; }

 private:
  SettledCandidate(std::filesystem::path path, std::filesystem::path private_folder);

  std::filesystem::path path_;
  std::filesystem::path private_folder_;
};

}  // namespace depot::database
