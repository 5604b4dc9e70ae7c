/*
 * Builds the text pieces of SQL statements whose column lists vary: numbered assignments,
 * placeholder runs, upsert assignments and quoted identifiers, which callers join with sql_list
 * into a statement. The numbering in sql_assignments starts at ?2, so it fits a statement whose ?1
 * is bound elsewhere.
 */
#include "database/sql_fragments.hpp"

namespace depot::database {

std::vector<std::string> sql_assignments(const std::vector<std::string>& columns) {
  std::vector<std::string> out;
  out.reserve(columns.size());
  for (std::size_t i = 0; i < columns.size(); ++i) {
    std::string text = columns[i];
    // Parameter numbers run from 2: columns {"name","code"} give "name=?2" and "code=?3".
    text.append("=?").append(std::to_string(i + 2));
    out.push_back(std::move(text));
  }
  return out;
}

std::vector<std::string> sql_placeholders(int first, int last) {
  std::vector<std::string> out;
  for (int n = first; n <= last; ++n) out.push_back(std::string("?").append(std::to_string(n)));
  return out;
}

std::vector<std::string> sql_upsert_assignments(const std::vector<std::string>& columns) {
  std::vector<std::string> out;
  out.reserve(columns.size());
  for (const auto& column : columns) out.push_back(std::string(column).append("=excluded.").append(column));
  return out;
}

std::string sql_list(const std::vector<std::string>& parts) {
  std::string text;
  for (const std::string& part : parts) {
    // A comma goes only between parts, so one part gives no comma and an empty vector gives an
    // empty string.
    if (!text.empty()) text += ',';
    text += part;
  }
  return text;
}

std::string sql_quoted_name(const std::string& name) {
  std::string quoted = "\"";
  // Each inner double quote is doubled: a"b becomes "a""b".
  for (char c : name) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
  return quoted + "\"";
}

}  // namespace depot::database
