#pragma once
#include <filesystem>
#include <string>

namespace depot::testing {

// The whole content of a file, or the empty text when it cannot be read.
std::string file_text(const std::filesystem::path& path);

}  // namespace depot::testing
