#pragma once
#include <cstdint>
#include <span>
#include <string_view>

namespace depot {

// One interface file carried inside the program, Brotli-compressed.
struct EmbeddedFile {
  std::string_view path;       // "/index.html", "/assets/index-<hash>.js", ...
  std::string_view mime_type;  // "text/html; charset=utf-8", "text/javascript", ...
  std::span<const std::uint8_t> brotli;
};

// The table is generated at build time from the interface bundle.
std::span<const EmbeddedFile> embedded_files();

}  // namespace depot
