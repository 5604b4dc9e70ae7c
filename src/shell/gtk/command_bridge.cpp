#include <memory>

#include "lib/dialog_requests.hpp"
#include "lib/request_json.hpp"
#include "shell/gtk/gtk_shell.hpp"

namespace depot::shell::gtk {

namespace {

// One pending reply to the page. The page resolves with the JSON text of the
// value (it parses it: much faster than building a JS object for large
// replies) or rejects with an Error whose message is the bare error text.
class PendingReply {
 public:
  PendingReply(WebKitScriptMessageReply* reply, JSCContext* context)
      : reply_(webkit_script_message_reply_ref(reply)), context_(JSC_CONTEXT(g_object_ref(context))) {}
  ~PendingReply() {
    webkit_script_message_reply_unref(reply_);
    g_object_unref(context_);
  }
  PendingReply(const PendingReply&) = delete;
  PendingReply& operator=(const PendingReply&) = delete;

  void answer(const CommandReply& reply) {
    if (reply.ok) {
      JSCValue* value = jsc_value_new_string(context_, reply.body.c_str());
      webkit_script_message_reply_return_value(reply_, value);
      g_object_unref(value);
    } else {
      webkit_script_message_reply_return_error_message(reply_, reply.body.c_str());
    }
  }

 private:
  WebKitScriptMessageReply* reply_;
  JSCContext* context_;
};

gboolean on_message(WebKitUserContentManager*, JSCValue* message, WebKitScriptMessageReply* reply, gpointer data) {
  auto& shell = *static_cast<GtkShell*>(data);
  auto pending = std::make_shared<PendingReply>(reply, jsc_value_get_context(message));

  char* text = jsc_value_to_json(message, 0);
  const std::string_view json = text != nullptr ? text : "";
  // Nothing nested deeper than the request bound is parsed, let alone copied.
  const bool within_bound = json_nesting_within_bound(json);
  Json envelope = within_bound ? Json::parse(json, nullptr, false) : Json();
  g_free(text);
  if (!within_bound) {
    pending->answer({false, "INVALID_JSON"});
    return TRUE;
  }
  if (!envelope.is_object() || !envelope.contains("cmd") || !envelope["cmd"].is_string()) {
    pending->answer({false, "invalid message: expected {cmd, args}"});
    return TRUE;
  }
  const std::string command = envelope["cmd"].get<std::string>();
  Json arguments = envelope.contains("args") ? envelope["args"] : Json::object();

  CommandReplyFn answer = [pending](CommandReply result) { pending->answer(result); };
  if (command == kWindowClose) {
    answer({true, "true"});
    close_main_window(shell);
  } else if (is_dialog_command(command)) {
    run_dialog_command(shell, command, arguments, [answer](Result<Json> value) {
      answer(value ? CommandReply{true, dump_json(*value)} : CommandReply{false, value.error()});
    });
  } else if (!shell.app.commands(CommandOrigin{shell.app.main_window.label, shell.documents.get()}, command,
                                 dump_json(arguments), answer)) {
    answer({false, unknown_command_message(command)});
  }
  return TRUE;
}

}  // namespace

// Registered on the main window's content manager only: every command that
// arrives here comes from the main window (a document window has no bridge).
void register_command_bridge(GtkShell& shell, WebKitUserContentManager* manager) {
  webkit_user_content_manager_register_script_message_handler_with_reply(manager, kBridgeName, nullptr);
  const std::string signal = std::string("script-message-with-reply-received::") + kBridgeName;
  g_signal_connect(manager, signal.c_str(), G_CALLBACK(on_message), &shell);
}

}  // namespace depot::shell::gtk
