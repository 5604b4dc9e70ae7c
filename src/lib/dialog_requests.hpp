#pragma once
// The page's native dialog commands, decoded independently of any toolkit.
//
//   "plugin:dialog|open"    {options: {multiple?, directory?, filters?, defaultPath?, title?}}
//                           -> the chosen path (text), a list of paths when `multiple`, or null
//   "plugin:dialog|save"    {options: {filters?, defaultPath?, title?}}
//                           -> the chosen path (text) or null
//   "plugin:dialog|message" {message, title?, kind?, okLabel?, cancelLabel?}
//                           -> true when OK was pressed, false otherwise
//
// `filters` is [{name, extensions: ["csv"]}] (extensions without the dot);
// `kind` is "info" (default), "warning" or "error"; a message dialog shows a
// cancel button only when `cancelLabel` is given. Absent and null members are
// the same. Malformed arguments reject with a text naming the member.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "lib/result.hpp"

namespace depot {

inline constexpr std::string_view kDialogOpen = "plugin:dialog|open";
inline constexpr std::string_view kDialogSave = "plugin:dialog|save";
inline constexpr std::string_view kDialogMessage = "plugin:dialog|message";

bool is_dialog_command(std::string_view command);

struct FileFilter {
  std::string name;
  std::vector<std::string> extensions;
};

struct FileDialogRequest {
  bool save = false;
  bool multiple = false;
  bool directory = false;
  std::vector<FileFilter> filters;
  std::string default_path;
  std::string title;
};

enum class MessageKind { info, warning, error };

struct MessageDialogRequest {
  std::string message;
  std::string title;
  MessageKind kind = MessageKind::info;
  std::string ok_label = "OK";
  std::optional<std::string> cancel_label;
};

// `command` is kDialogOpen or kDialogSave.
Result<FileDialogRequest> parse_file_dialog(std::string_view command, const Json& arguments);
Result<MessageDialogRequest> parse_message_dialog(const Json& arguments);

// Whether `arguments` decode for the dialog command `command`.
Result<void> check_dialog_arguments(std::string_view command, const Json& arguments);

// The saved file's path: `chosen` as it is when its name has an extension,
// else with the first extension of `filter` (without a chosen filter: of the
// first filter that has one) appended; "*" is never appended.
std::string with_filter_extension(const std::string& chosen, const FileFilter* filter,
                                  const std::vector<FileFilter>& filters);

}  // namespace depot
