#pragma once
#include <string>

#include "lib/result.hpp"

namespace depot {

// A role's permission list as sent: an array of permission names in which
// every name whose area has a view permission comes with that view. Returns
// the compact JSON text of the array as given (order and repeats kept), or
// INVALID_INPUT, INVALID_PERMISSION (any unknown name, looked at first) or
// PERMISSION_DEPENDENCY.
Result<std::string> read_role_permissions(const Json& value);

}  // namespace depot
