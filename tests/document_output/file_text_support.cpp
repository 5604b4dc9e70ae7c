/*
 * Reads a file in binary mode by copying its whole stream buffer into a string, so a file that
 * fails to open yields empty text.
 */
#include "document_output/file_text.hpp"

#include <fstream>
#include <sstream>

namespace depot::testing {

std::string file_text(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace depot::testing
