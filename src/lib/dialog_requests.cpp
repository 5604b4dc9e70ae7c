/*
 * Decodes the page's open, save and message dialog arguments into request structures without
 * acting on them, and picks the extension appended to a saved file's name. Optional members go
 * through one reader that keeps the default for absent or null members. Every rejection text names
 * the command, the member and the expected form.
 */
#include "lib/dialog_requests.hpp"

#include <filesystem>

namespace depot {

namespace {

std::string bad(std::string_view command, std::string_view member, std::string_view expected) {
  return "invalid args for command `" + std::string(command) + "`: `" + std::string(member) + "` must be " +
         std::string(expected);
}

// Reads an optional member of `object`: absent and null keep the default.
template <class T>
Result<void> read_member(const Json& object, std::string_view command, const char* member, T& out) {
  auto it = object.find(member);
  if (it == object.end() || it->is_null()) return {};
  // Only bool and string targets are handled: a bool target needs a JSON boolean, any other target
  // a JSON string.
  if constexpr (std::is_same_v<T, bool>) {
    if (!it->is_boolean()) return fail(bad(command, member, "a boolean"));
    out = it->get<bool>();
  } else {
    if (!it->is_string()) return fail(bad(command, member, "a text"));
    out = it->get<std::string>();
  }
  return {};
}

Result<std::vector<FileFilter>> read_filters(const Json& options, std::string_view command) {
  std::vector<FileFilter> filters;
  auto it = options.find("filters");
  if (it == options.end() || it->is_null()) return filters;
  const std::string_view expected = "a list of {name, extensions}";
  if (!it->is_array()) return fail(bad(command, "filters", expected));
  // Any malformed entry rejects the whole list with one text. A filter's name is optional, but its
  // extensions array is required.
  for (const Json& entry : *it) {
    if (!entry.is_object()) return fail(bad(command, "filters", expected));
    FileFilter filter;
    DEPOT_TRY_VOID(read_member(entry, command, "name", filter.name));
    auto extensions = entry.find("extensions");
    // An empty extensions array passes here; with_filter_extension then treats that filter as
    // having no extension.
    if (extensions == entry.end() || !extensions->is_array()) return fail(bad(command, "filters", expected));
    for (const Json& extension : *extensions) {
      if (!extension.is_string()) return fail(bad(command, "filters", expected));
      filter.extensions.push_back(extension.get<std::string>());
    }
    filters.push_back(std::move(filter));
  }
  return filters;
}

}  // namespace

bool is_dialog_command(std::string_view command) {
  return command == kDialogOpen || command == kDialogSave || command == kDialogMessage;
}

Result<FileDialogRequest> parse_file_dialog(std::string_view command, const Json& arguments) {
  if (!arguments.is_object()) return fail(bad(command, "args", "an object"));
  FileDialogRequest request;
  // Every command other than the save command is decoded as an open dialog.
  request.save = command == kDialogSave;
  auto options_it = arguments.find("options");
  if (options_it == arguments.end() || options_it->is_null()) return request;
  const Json& options = *options_it;
  if (!options.is_object()) return fail(bad(command, "options", "an object"));
  // multiple and directory are read only for an open dialog; a save dialog ignores them even when
  // they are malformed.
  if (!request.save) {
    DEPOT_TRY_VOID(read_member(options, command, "multiple", request.multiple));
    DEPOT_TRY_VOID(read_member(options, command, "directory", request.directory));
  }
  DEPOT_TRY_VOID(read_member(options, command, "defaultPath", request.default_path));
  DEPOT_TRY_VOID(read_member(options, command, "title", request.title));
  request.filters = DEPOT_TRY(read_filters(options, command));
  return request;
}

Result<MessageDialogRequest> parse_message_dialog(const Json& arguments) {
  const std::string_view command = kDialogMessage;
  if (!arguments.is_object()) return fail(bad(command, "args", "an object"));
  MessageDialogRequest request;
  auto message = arguments.find("message");
  if (message == arguments.end() || !message->is_string()) return fail(bad(command, "message", "a text"));
  request.message = message->get<std::string>();
  DEPOT_TRY_VOID(read_member(arguments, command, "title", request.title));
  DEPOT_TRY_VOID(read_member(arguments, command, "okLabel", request.ok_label));
  std::string cancel;
  // cancel_label is set only when the member is present and not null, so an empty text still
  // requests a cancel button.
  if (auto it = arguments.find("cancelLabel"); it != arguments.end() && !it->is_null()) {
    DEPOT_TRY_VOID(read_member(arguments, command, "cancelLabel", cancel));
    request.cancel_label = cancel;
  }
  // An absent or null kind keeps "info". Any other text outside the three names rejects, "Warning"
  // included.
  std::string kind = "info";
  DEPOT_TRY_VOID(read_member(arguments, command, "kind", kind));
  if (kind == "info") {
    request.kind = MessageKind::info;
  } else if (kind == "warning") {
    request.kind = MessageKind::warning;
  } else if (kind == "error") {
    request.kind = MessageKind::error;
  } else {
    return fail(bad(command, "kind", "\"info\", \"warning\" or \"error\""));
  }
  return request;
}

Result<void> check_dialog_arguments(std::string_view command, const Json& arguments) {
  if (command == kDialogMessage) {
    // The parsed request is discarded; only whether decoding succeeds matters.
    DEPOT_TRY_VOID(parse_message_dialog(arguments));
  } else {
    DEPOT_TRY_VOID(parse_file_dialog(command, arguments));
  }
  return {};
}

std::string with_filter_extension(const std::string& chosen, const FileFilter* filter,
                                  const std::vector<FileFilter>& filters) {
  // Only the last path component is checked, so "out.d/report" with a csv filter becomes
  // "out.d/report.csv".
  if (std::filesystem::path(chosen).filename().has_extension()) return chosen;
  // "*" is a catch-all pattern, not an extension to append.
  auto real_extension = [](const FileFilter& f) -> const std::string* {
    // Only a filter's first extension counts; if it is empty or "*", the filter has none, even
    // when later entries would do.
    if (f.extensions.empty() || f.extensions.front().empty() || f.extensions.front() == "*") return nullptr;
    return &f.extensions.front();
  };
  const std::string* extension = nullptr;
  // A chosen filter without a usable extension leaves the name as it is, with no fallback to the
  // other filters.
  if (filter != nullptr) {
    extension = real_extension(*filter);
  } else {
    for (const FileFilter& candidate : filters) {
      if ((extension = real_extension(candidate)) != nullptr) break;
    }
  }
  return extension == nullptr ? chosen : chosen + "." + *extension;
}

}  // namespace depot
