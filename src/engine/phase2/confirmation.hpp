#pragma once
// The confirmation that every destructive product or document tool asks for.
#include "lib/result.hpp"

namespace depot {

// CONFIRM_REQUIRED unless args.confirmed is the JSON value true (not 1, not
// "true"); checked before any other argument is read.
inline Result<void> require_confirmed(const Json& args) {
  if (!args.is_object()) return fail("CONFIRM_REQUIRED");
  const auto confirmed = args.find("confirmed");
  if (confirmed == args.end() || !confirmed->is_boolean() || !confirmed->get<bool>()) return fail("CONFIRM_REQUIRED");
  return {};
}

}  // namespace depot
