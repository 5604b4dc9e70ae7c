// Headless driver: opens DIR/stock.db exactly as start-up does, then reads one
// JSON object per line on standard input and prints one reply line each.
//   {"token": T, "operation": "name", "args": V}  -> {"ok": <reply>} | {"err": "<text>"}
//   {"clock": N} / {"clock": null}                 -> {"ok":true}
//   a line that is not JSON, or nests deeper than
//   the request bound                              -> {"err":"INVALID_JSON"}
// A start-up failure prints {"err":"<code>"} and exits 1.
//
// With --display the driver also runs the document job in the window shell's
// document windows (it then needs an X display):
//   {"document": "pdf" | "print", "token": T, "args": V}
//       runs the job as the shell's `stock_document` command does for the main
//       window and prints its reply line ({"ok":true} | {"err":"CODE"}) when
//       the job ends. A print job's line comes once its print dialog is shown;
//       the driver then cancels that dialog and closes the window itself
//       ({"err":"PRINT_DIALOG_NOT_SHOWN"} when no dialog came within 60 s).
//       With "print_file": P (an absolute path) beside "document": "print",
//       the dialog is answered instead by printing to the PDF file P through
//       the file printer, and the line comes once that print has ended.
#include <chrono>
#include <cstdint>
#include <cstring>
#include <iostream>
#include <memory>
#include <optional>
#include <string>

#include "lib/app_commands.hpp"
#include "lib/request_command.hpp"
#include "lib/request_json.hpp"
#include "lib/startup.hpp"
#include "shell/desktop_shell.hpp"

namespace {

void print_err(const std::string& text) { std::cout << depot::dump_json(depot::Json{{"err", text}}) << '\n' << std::flush; }

void print_reply(const depot::CommandReply& reply) {
  if (reply.ok) {
    std::cout << "{\"ok\":" << reply.body << "}\n" << std::flush;
  } else {
    print_err(reply.body);
  }
}

constexpr std::chrono::seconds kPrintDialogWait{60};

// One document request: {"document": action, "token": T, "args": V} is the
// command's {"action", "token", "args"}.
void run_document(depot::shell::DocumentHost& host, depot::SharedAppState& shared, depot::Json request) {
  depot::Json arguments = std::move(request);
  arguments["action"] = arguments["document"];
  arguments.erase("document");
  const bool print = arguments["action"] == "print";
  const auto print_file = arguments.find("print_file");
  const bool to_file = print && print_file != arguments.end() && print_file->is_string();
  if (to_file) host.print_dialogs_to_file(print_file->get<std::string>());
  arguments.erase("print_file");
  // Printed to the file, or cancelled: the dialog has been answered.
  const auto answered = [&host, to_file] {
    return to_file ? host.print_dialogs_printed() : host.print_dialogs_cancelled();
  };
  const int dialogs_before = answered();

  std::optional<depot::CommandReply> reply;
  depot::handle_app_command(
      shared, "stock_document", depot::dump_json(arguments), [&](depot::CommandReply r) { reply = std::move(r); },
      depot::CommandOrigin{.window_label = "main", .documents = &host.windows()});
  host.run_until([&] { return reply.has_value(); });
  if (reply->ok && print) {
    bool waited_too_long = false;
    const auto timer = host.windows().start_timer(kPrintDialogWait, [&] { waited_too_long = true; });
    host.run_until([&] { return waited_too_long || answered() > dialogs_before; });
    host.windows().cancel_timer(timer);
    if (to_file) host.print_dialogs_to_file({});
    if (waited_too_long) return print_err("PRINT_DIALOG_NOT_SHOWN");
  } else if (to_file) {
    host.print_dialogs_to_file({});
  }
  // The command's own reply, {"ok":true}, is the line.
  if (reply->ok) {
    std::cout << reply->body << '\n' << std::flush;
  } else {
    print_err(reply->body);
  }
}

}  // namespace

int main(int argc, char** argv) {
  std::string data_dir;
  bool display = false;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--data-dir") == 0 && i + 1 < argc) data_dir = argv[++i];
    if (std::strcmp(argv[i], "--display") == 0) display = true;
  }
  if (data_dir.empty()) {
    std::cerr << "usage: depotone-driver --data-dir DIR [--display]\n";
    return 2;
  }
  std::unique_ptr<depot::shell::DocumentHost> host;
  if (display) {
    auto opened = depot::shell::open_document_host({.application_id = depot::kApplicationId, .cancel_print_dialogs = true});
    if (!opened) {
      std::cerr << "depotone-driver: " << opened.error().description << '\n';
      return 1;
    }
    host = std::move(*opened);
  }
  auto state = depot::open_app_state(data_dir);
  if (!state) {
    print_err(state.error());
    return 1;
  }
  // The driver's clock: the real one, or a fixed time set by {"clock": N}.
  auto fixed_time = std::make_shared<std::optional<std::int64_t>>();
  (*state)->clock = [fixed_time] { return fixed_time->value_or(depot::system_clock_seconds()); };
  depot::SharedAppState shared(std::move(*state));

  std::string line;
  while (std::getline(std::cin, line)) {
    auto parsed = depot::parse_request_json(line);
    if (!parsed) {
      print_err(parsed.error());
      continue;
    }
    depot::Json& request = *parsed;
    if (request.is_object() && request.contains("clock")) {
      const auto& clock = request["clock"];
      if (clock.is_number_unsigned() && clock.get<std::uint64_t>() > INT64_MAX) {
        print_err("INVALID_INPUT");
        continue;
      }
      if (clock.is_number_integer()) {
        *fixed_time = clock.get<std::int64_t>();
      } else if (clock.is_null()) {
        fixed_time->reset();
      } else {
        print_err("INVALID_INPUT");
        continue;
      }
      std::cout << "{\"ok\":true}\n" << std::flush;
      continue;
    }
    if (host && request.is_object() && request.contains("document")) {
      run_document(*host, shared, std::move(request));
      continue;
    }
    print_reply(depot::handle_stock_request(shared, line));
  }
  return 0;
}
