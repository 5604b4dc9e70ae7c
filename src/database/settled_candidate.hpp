#pragma once
#include <chrono>
#include <filesystem>
#include <memory>
#include <span>

#include "database/candidate_file.hpp"
#include "database/private_folder.hpp"
#include "database/private_folder_vfs.hpp"
#include "database/sqlite.hpp"
#include "lib/result.hpp"

namespace depot::database {

// No statement on a candidate of the largest size runs anywhere near this
// long; one that does is ended, and the candidate refused.
inline constexpr std::chrono::minutes kCandidateStatementLimit{5};

// A candidate file as SQLite itself would show it, copied into a private
// temporary folder that only this user may enter: SQLite opens files by name,
// so it is never handed the candidate by the name the user gave, under which
// something else may lie by the time it opens it. The candidate, and its
// "-wal" log (the newest transactions of a file copied while in use) or
// "-journal" (the undo record of a transaction cut short) when one lies
// beside it, are each opened once and copied through that descriptor; the
// copy is then settled (the log folded into the file, the cut transaction
// undone) on a read-write connection that reaches no file outside the folder,
// so it holds what the file read alone would not. Nothing is written beside
// the candidate. The private folder goes with the object.
class SettledCandidate {
 public:
  // INVALID_PATH when nothing is at `path` or it is one of the `live` files
  // (the live database or its log, under another name or mount), as is a
  // file beside it; INVALID_BACKUP when it is no plain file, a file is larger
  // than a candidate may be, its log names a file outside the copy, or SQLite
  // cannot settle the copy or could not write it; INCOMPATIBLE_DATABASE when
  // SQLite sees no database in it; STORAGE_ERROR when the temporary folder
  // lacks the room or rights to make or settle the copy.
  static Result<SettledCandidate> settle(const std::filesystem::path& path, std::span<const FileIdentity> live);

  SettledCandidate(SettledCandidate&& other) noexcept = default;
  SettledCandidate& operator=(SettledCandidate&&) = delete;

  // The settled copy, and the read-write connection on it: schema
  // distrusted, each statement limited to kCandidateStatementLimit.
  const std::filesystem::path& path() const { return path_; }
  Connection& connection() { return connection_; }

 private:
  SettledCandidate(PrivateFolder folder, std::filesystem::path path)
      : folder_(std::move(folder)), path_(std::move(path)) {}

  // Destroyed in reverse: the connection before its file system, the file
  // system before the folder.
  PrivateFolder folder_;
  std::filesystem::path path_;
  std::unique_ptr<PrivateFolderVfs> vfs_;
  Connection connection_;
};

}  // namespace depot::database
