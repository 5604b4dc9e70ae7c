/*
 * Answers the stock_request command. It reads the arguments in order (the argument object, then
 * token, operation and args) and stops at the first that fails. It then runs the operation through
 * the dispatcher under the shared state lock and turns the outcome into a reply. If memory runs
 * out at any point, only this request fails, with STORAGE_ERROR.
 */
#include "lib/request_command.hpp"

#include <new>

#include "engine/dispatcher.hpp"
#include "lib/command_arguments.hpp"

namespace depot {

std::string dump_json(const Json& value) {
  // An indent of -1 writes the value on one line, with no newlines or indentation.
  return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

namespace {

CommandReply run_stock_request(SharedAppState& shared, std::string_view arguments_json) {
  constexpr std::string_view kCommand = "stock_request";
  auto arguments = command_arguments(kCommand, arguments_json);
  // Each step returns its own error text unchanged, so later arguments are never read once one
  // fails.
  if (!arguments) return {false, arguments.error()};
  auto token = token_argument(kCommand, *arguments);
  if (!token) return {false, token.error()};
  auto operation = required_text_argument(kCommand, *arguments, "operation");
  if (!operation) return {false, operation.error()};
  auto args = required_argument(kCommand, *arguments, "args");
  if (!args) return {false, args.error()};

  // Starts as STORAGE_ERROR: if the lock is poisoned or the body throws, with_lock leaves the
  // reply untouched, so this is what the caller sees.
  CommandReply reply{false, "STORAGE_ERROR"};
  shared.with_lock([&](AppState& state) {
    auto result = dispatch_operation_text(state, *token, *operation, std::move(*args));
    reply = result ? CommandReply{true, std::move(*result)} : CommandReply{false, std::move(result.error())};
  });
  return reply;
}

}  // namespace

CommandReply handle_stock_request(SharedAppState& shared, std::string_view arguments_json) {
  // Memory running out while the request is read or answered fails that
  // request alone; it never ends the program.
  try {
    return run_stock_request(shared, arguments_json);
  } catch (const std::bad_alloc&) {
    return {false, "STORAGE_ERROR"};
  }
}

}  // namespace depot
