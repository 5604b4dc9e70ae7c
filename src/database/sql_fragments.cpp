#include "database/sql_fragments.hpp"

namespace depot::database {

std::vector<std::string> sql_assignments(const std::vector<std::string>& columns) {
  std::vector<std::string> out;
  out.reserve(columns.size());
  for (std::size_t i = 0; i < columns.size(); ++i) out.push_back(columns[i] + "=?" + std::to_string(i + 2));
  return out;
}

std::vector<std::string> sql_placeholders(int first, int last) {
  std::vector<std::string> out;
  for (int n = first; n <= last; ++n) out.push_back("?" + std::to_string(n));
  return out;
}

std::vector<std::string> sql_upsert_assignments(const std::vector<std::string>& columns) {
  std::vector<std::string> out;
  out.reserve(columns.size());
  for (const auto& column : columns) out.push_back(column + "=excluded." + column);
  return out;
}

}  // namespace depot::database
