#pragma once
// Decoding of an interface command's arguments, with the window shell's own
// rejection texts (they name the command and the argument).
#include <optional>
#include <string>
#include <string_view>

#include "lib/result.hpp"

namespace depot {

// The arguments as one JSON object; INVALID_JSON when nested too deep to
// parse safely.
Result<Json> command_arguments(std::string_view command, std::string_view arguments_json);

// `token`: a text, or none when absent or null.
Result<std::optional<std::string>> token_argument(std::string_view command, const Json& arguments);

// A required argument of any JSON type (null included).
Result<Json> required_argument(std::string_view command, Json& arguments, std::string_view key);

// A required text argument.
Result<std::string> required_text_argument(std::string_view command, const Json& arguments, std::string_view key);

}  // namespace depot
