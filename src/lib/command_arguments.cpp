/*
 * Decodes a command's JSON argument text into an object and pulls single members out of it. Each
 * failure returns a message in the window shell's wording that names the command and, where one
 * applies, the key.
 */
#include "lib/command_arguments.hpp"

#include "lib/request_json.hpp"

namespace depot {

namespace {

std::string missing_key(std::string_view command, std::string_view key) {
  return "invalid args `" + std::string(key) + "` for command `" + std::string(command) + "`: command " +
         std::string(command) + " missing required key " + std::string(key);
}

std::string wrong_type(std::string_view command, std::string_view key, std::string_view expected) {
  return "invalid args `" + std::string(key) + "` for command `" + std::string(command) +
         "`: invalid type, expected " + std::string(expected);
}

}  // namespace

Result<Json> command_arguments(std::string_view command, std::string_view arguments_json) {
  if (!json_nesting_within_bound(arguments_json)) return fail("INVALID_JSON");
  // Parsing without exceptions marks malformed text as discarded. It gets the same rejection as
  // well-formed JSON that is not an object.
  Json arguments = Json::parse(arguments_json, nullptr, /*allow_exceptions=*/false);
  if (arguments.is_discarded() || !arguments.is_object())
    return fail("invalid args for command `" + std::string(command) + "`: expected a JSON object");
  return arguments;
}

Result<std::optional<std::string>> token_argument(std::string_view command, const Json& arguments) {
  const auto it = arguments.find("token");
  // An absent token and an explicit null both mean no token; any other non-string type is
  // rejected.
  if (it == arguments.end() || it->is_null()) return std::optional<std::string>();
  if (!it->is_string()) return fail(wrong_type(command, "token", "a string or null"));
  return std::optional<std::string>(it->get<std::string>());
}

Result<Json> required_argument(std::string_view command, Json& arguments, std::string_view key) {
  const auto it = arguments.find(key);
  if (it == arguments.end()) return fail(missing_key(command, key));
  // The member is moved out of `arguments`, so a later read of the same key sees only what the
  // move left behind.
  return std::move(*it);
}

Result<std::string> required_text_argument(std::string_view command, const Json& arguments, std::string_view key) {
  const auto it = arguments.find(key);
  if (it == arguments.end()) return fail(missing_key(command, key));
  if (!it->is_string()) return fail(wrong_type(command, key, "a string"));
  return it->get<std::string>();
}

}  // namespace depot
