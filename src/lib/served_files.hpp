#pragma once
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>

#include "lib/embedded_files.hpp"
#include "lib/result.hpp"

namespace depot {

// The page's content-security policy, sent as a response header with every
// served file. The page talks to the back end through the window shell's
// script message bridge (or, in the test host, same-origin requests), so
// 'self' is the only origin it needs.
inline constexpr std::string_view kContentSecurityPolicy =
    "default-src 'self'; style-src 'self' 'unsafe-inline'; img-src 'self' data:; connect-src 'self'";

// The page the main window opens.
inline constexpr std::string_view kStartPage = "/index.html";

struct ServedFile {
  std::string mime_type;
  std::string body;
};

// The interface files, decompressed once and kept in memory for the life of
// the program.
class ServedFiles {
 public:
  // Fails with a one-line description when a file does not decompress.
  static Result<ServedFiles> decompress(std::span<const EmbeddedFile> files);

  // The file for a request path ("/", "/assets/index-1a2b.js?v=1"); "/" is the
  // start page; a query or fragment is ignored. Null when there is none.
  const ServedFile* find(std::string_view request_path) const;

 private:
  std::unordered_map<std::string, ServedFile> files_;
};

}  // namespace depot
