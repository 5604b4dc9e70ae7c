#pragma once
// The check that every path chosen by the user for writing goes through
// before anything is written there: backups, exports, templates, printable
// pages and PDF files. Backup candidates, which are only read, have their own
// (candidate_path.hpp).
#include <filesystem>
#include <string_view>

#include "lib/result.hpp"

namespace depot::database {

// The path as given, when it is absolute, holds no NUL byte, ends in a file
// name (not "", "." or "..") and names either nothing yet or a regular file
// of its own (links not followed: a link, folder, FIFO, socket or device is
// refused). INVALID_PATH otherwise. Whether the path may exist already, and
// where its folder lies, is the caller's own rule.
Result<std::filesystem::path> check_chosen_path(std::string_view path);

}  // namespace depot::database
