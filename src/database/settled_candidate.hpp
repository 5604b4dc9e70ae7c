#pragma once
#include <chrono>
#include <cstdint>
#include <functional>
#include <filesystem>
#include <memory>
#include <span>

#include "database/backup.hpp"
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
  // Before SQLite loads the settled copy's schema, that schema is read from
  // its pages: it must define nothing but the program's own objects and the
  // tables SQLite keeps for itself, in SQLite's own words. SQLite's own
  // reading of it, loaded under a tight budget, must then give the same rows,
  // and the planner's statistics are dropped from the copy, so that nothing
  // the file defines runs or steers a query.
  //
  // INVALID_PATH when nothing is at `path` or it is one of the `live` files
  // (the live database or its log, under another name or mount), as is a
  // file beside it; INVALID_BACKUP when it is no plain file, a file is larger
  // than `limit`, the settled copy or its pages are, its log names a file
  // outside the copy, its schema pages do not parse, or SQLite cannot settle
  // the copy or could not write it; INCOMPATIBLE_DATABASE when SQLite sees no
  // database in it, its schema holds anything else, or SQLite reads another
  // schema than its pages gave; STORAGE_ERROR when the temporary folder lacks
  // the room or rights to make or settle the copy.
  static Result<SettledCandidate> settle(const std::filesystem::path& path, std::span<const FileIdentity> live,
                                         std::uintmax_t limit = kMaxBackupBytes);

  SettledCandidate(SettledCandidate&& other) noexcept = default;
  SettledCandidate& operator=(SettledCandidate&&) = delete;

  // The settled copy, and the read-write connection on it: schema
  // distrusted, each statement limited to kCandidateStatementLimit.
  const std::filesystem::path& path() const { return path_; }
  Connection& connection() { return connection_; }

  // The outcome of work on the copy (its checks, a copy of it), told as
  // STORAGE_ERROR once a call on the copy's files has met a failing or full
  // disk or a lack of memory: what a check makes of a page it could not read
  // is no damage of the candidate's.
  template <class T>
  Result<T> judged(Result<T> outcome) const {
    if (!outcome && vfs_->met_storage_fault()) return fail("STORAGE_ERROR");
    return outcome;
  }

 private:
  SettledCandidate(PrivateFolder folder, std::filesystem::path path)
      : folder_(std::move(folder)), path_(std::move(path)) {}
  // (Re)opens the connection on the copy.
  Result<void> open_copy();
  // Runs `step` on the copy, its failure told as settling tells it.
  Result<void> on_copy(const std::function<DbResult<void>(Connection&)>& step);

  // Destroyed in reverse: the connection before its file system, the file
  // system before the folder.
  PrivateFolder folder_;
  std::filesystem::path path_;
  std::unique_ptr<PrivateFolderVfs> vfs_;
  Connection connection_;
};

}  // namespace depot::database
