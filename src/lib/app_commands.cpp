#include "lib/app_commands.hpp"

#include "document_output/print_sessions.hpp"
#include "lib/document_command.hpp"
#include "lib/request_json.hpp"

namespace depot {

bool handle_app_command(SharedAppState& shared, std::string_view command, std::string_view arguments_json,
                        const CommandReplyFn& reply, const CommandOrigin& origin) {
  const bool ours = command == "stock_request" || command == "stock_document";
  if (ours && !json_nesting_within_bound(arguments_json)) {
    reply(CommandReply{false, "INVALID_JSON"});
    return true;
  }
  if (command == "stock_request") {
    reply(handle_stock_request(shared, arguments_json));
    // A sign-out, a restore, an archived user, or a request that finds a
    // session lapsed, ends that user's print windows too.
    if (origin.documents != nullptr) close_print_windows_of_ended_sessions(shared, *origin.documents);
    return true;
  }
  if (command == "stock_document") {
    handle_stock_document(shared, origin, arguments_json, reply);
    return true;
  }
  return false;
}

std::string unknown_command_message(std::string_view command) {
  return "command " + std::string(command) + " not found";
}

}  // namespace depot
