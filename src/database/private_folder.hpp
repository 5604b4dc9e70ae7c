#pragma once
#include <filesystem>

#include "lib/result.hpp"

namespace depot::database {

// A new folder that only this user may enter, named "korvel-candidate-" +
// six letters or digits, for the private copies of one backup candidate; it
// goes with the object, with whatever is in it. The object holds a lock on
// the folder for its whole life, so a start-up tells the folders whose
// process is gone, however recent, from those still in use
// (take_abandoned_folder), and never removes one that a process is about to
// use.
class PrivateFolder {
 public:
  // In `parent`. STORAGE_ERROR when it cannot be made there.
  static Result<PrivateFolder> make(const std::filesystem::path& parent);

  PrivateFolder(PrivateFolder&& other) noexcept;
  PrivateFolder& operator=(PrivateFolder&&) = delete;
  ~PrivateFolder();

  const std::filesystem::path& path() const { return path_; }

 private:
  PrivateFolder(std::filesystem::path path, int lock) : path_(std::move(path)), lock_(lock) {}
  std::filesystem::path path_;
  int lock_ = -1;
};

// Takes the lock of the folder open at `folder` when no process holds it:
// true, and the lock is held until `folder` is closed. False while a
// PrivateFolder holds it.
bool take_abandoned_folder(int folder);

}  // namespace depot::database
