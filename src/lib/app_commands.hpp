#pragma once
#include <functional>
#include <string>
#include <string_view>

#include "document_output/document_windows.hpp"
#include "lib/request_command.hpp"
#include "lib/shared_state.hpp"

namespace depot {

// Delivers a command's reply; may be called later (an asynchronous command),
// always exactly once, on the thread that received the command.
using CommandReplyFn = std::function<void(CommandReply)>;

// Where a command comes from: the label of the calling window, and the
// window shell's document windows (none in a host without windows, where
// every document job that passes its checks is PRINT_UNAVAILABLE).
struct CommandOrigin {
  std::string_view window_label = "main";
  DocumentWindows* documents = nullptr;
};

// Answers the application's own commands (`stock_request`, `stock_document`)
// from the page. Returns false, without replying, for any other name: the
// window shell answers its dialog commands itself and rejects the rest with
// unknown_command_message().
bool handle_app_command(SharedAppState& shared, std::string_view command, std::string_view arguments_json,
                        const CommandReplyFn& reply, const CommandOrigin& origin = {});

// The window shell's own command that closes the main window without asking
// the page again: the page sends it once the user agreed to leave.
inline constexpr std::string_view kWindowClose = "window_close";

// The rejection text of a command that nobody answers.
std::string unknown_command_message(std::string_view command);

}  // namespace depot
