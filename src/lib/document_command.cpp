/*
 * Handles stock_document by decoding the arguments object, then token, args and action in that
 * order, replying with the first failure and stopping there. The decoded request then goes to
 * output_document, whose completion result becomes the reply.
 */
#include "lib/document_command.hpp"

#include "document_output/document_job.hpp"
#include "lib/command_arguments.hpp"

namespace depot {

void handle_stock_document(SharedAppState& shared, const CommandOrigin& origin, std::string_view arguments_json,
                           const CommandReplyFn& reply) {
  constexpr std::string_view kCommand = "stock_document";
  auto arguments = command_arguments(kCommand, arguments_json);
  if (!arguments) return reply({false, arguments.error()});
  auto token = token_argument(kCommand, *arguments);
  if (!token) return reply({false, token.error()});
  auto args = required_argument(kCommand, *arguments, "args");
  if (!args) return reply({false, args.error()});
  auto action = required_text_argument(kCommand, *arguments, "action");
  if (!action) return reply({false, action.error()});

  DocumentRequest request{.window_label = std::string(origin.window_label),
                          .token = std::move(*token),
                          .args = std::move(*args),
                          .action = std::move(*action)};
  // The callback holds its own copy of `reply` because it may run after this function returns.
  // Success answers the fixed text {"ok":true}, a failure its error code.
  output_document(shared, origin.documents, std::move(request), [reply](Result<void> done) {
    reply(done ? CommandReply{true, R"({"ok":true})"} : CommandReply{false, done.error()});
  });
}

}  // namespace depot
