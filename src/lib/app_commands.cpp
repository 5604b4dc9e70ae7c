#include "lib/app_commands.hpp"

#include <memory>
#include <new>
#include <utility>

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
    // A job that runs out of memory while it starts answers STORAGE_ERROR;
    // whatever it still had under way may not answer a second time.
    auto replied = std::make_shared<bool>(false);
    const CommandReplyFn once = [replied, reply](CommandReply answer) {
      if (std::exchange(*replied, true)) return;
      reply(std::move(answer));
    };
    try {
      handle_stock_document(shared, origin, arguments_json, once);
    } catch (const std::bad_alloc&) {
      once(CommandReply{false, "STORAGE_ERROR"});
    }
    return true;
  }
  return false;
}

std::string unknown_command_message(std::string_view command) {
  return "command " + std::string(command) + " not found";
}

}  // namespace depot
