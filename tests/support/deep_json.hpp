#pragma once
// Request arguments nested far deeper than any request needs, and the
// operations that copy or walk their arguments: the cases that once took the
// process down.
#include <array>
#include <cstddef>
#include <string>

namespace depot::testing {

inline std::string deeply_nested_objects(std::size_t levels) {
  std::string text;
  text.reserve(levels * 6 + 2);
  for (std::size_t i = 0; i < levels; ++i) text += "{\"a\":";
  return text + "{}" + std::string(levels, '}');
}

inline std::string deeply_nested_arrays(std::size_t levels) {
  return std::string(levels, '[') + std::string(levels, ']');
}

inline constexpr std::array<const char*, 5> kArgumentWalkingOperations{
    "commercial.print", "commercial.report", "commercial.export", "products.export", "products.bulk"};

}  // namespace depot::testing
