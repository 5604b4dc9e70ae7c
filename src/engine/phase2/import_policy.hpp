#pragma once
// The policy of the CSV imports for rows that match a stored record.
#include <string>

#include "engine/catalog_fields.hpp"
#include "lib/result.hpp"

namespace depot {

// "new", "update" or "skip"; absent or not a string reads as "skip", any other
// text is INVALID_INPUT (letter case counts).
inline Result<std::string> read_import_policy(const Json& args) {
  const Json& value = record_value(args, "policy");
  if (!value.is_string()) return "skip";
  const auto& policy = value.get_ref<const std::string&>();
  if (policy != "new" && policy != "update" && policy != "skip") return fail("INVALID_INPUT");
  return policy;
}

}  // namespace depot
