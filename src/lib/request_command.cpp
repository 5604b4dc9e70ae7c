#include "lib/request_command.hpp"

#include <optional>

#include "engine/dispatcher.hpp"
#include "lib/request_json.hpp"

namespace depot {

std::string dump_json(const Json& value) {
  return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

namespace {

// The shell's own rejection texts for undecodable arguments.
std::string missing_key(std::string_view key) {
  return "invalid args `" + std::string(key) + "` for command `stock_request`: command stock_request missing required key " +
         std::string(key);
}
std::string wrong_type(std::string_view key, std::string_view expected) {
  return "invalid args `" + std::string(key) + "` for command `stock_request`: invalid type, expected " +
         std::string(expected);
}

}  // namespace

CommandReply handle_stock_request(SharedAppState& shared, std::string_view arguments_json) {
  if (!json_nesting_within_bound(arguments_json)) return {false, "INVALID_JSON"};
  Json arguments = Json::parse(arguments_json, nullptr, /*allow_exceptions=*/false);
  if (arguments.is_discarded() || !arguments.is_object())
    return {false, "invalid args for command `stock_request`: expected a JSON object"};

  std::optional<std::string> token;
  if (auto it = arguments.find("token"); it != arguments.end() && !it->is_null()) {
    if (!it->is_string()) return {false, wrong_type("token", "a string or null")};
    token = it->get<std::string>();
  }
  auto operation_it = arguments.find("operation");
  if (operation_it == arguments.end()) return {false, missing_key("operation")};
  if (!operation_it->is_string()) return {false, wrong_type("operation", "a string")};
  auto args_it = arguments.find("args");
  if (args_it == arguments.end()) return {false, missing_key("args")};

  std::string operation = operation_it->get<std::string>();
  Json args = std::move(*args_it);

  CommandReply reply{false, "STORAGE_ERROR"};
  shared.with_lock([&](AppState& state) {
    EngineResult result = dispatch_operation(state, token, operation, std::move(args));
    reply = result ? CommandReply{true, dump_json(*result)} : CommandReply{false, result.error()};
  });
  return reply;
}

}  // namespace depot
