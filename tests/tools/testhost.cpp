// Test host: the embedded page and the page's commands over HTTP, for browser
// tests. Listens on 127.0.0.1 only and prints its address ("http://127.0.0.1:
// PORT/") as the first line of standard output.
//   depotone-testhost --data-dir DIR [--port N]      (port 0 or absent: any free port)
//
// Opens DIR/stock.db exactly as start-up does and answers with the same
// handler, files, MIME types and content-security policy as the window shell.
//
//   GET  /<path>                the embedded files ("/" is the start page)
//   POST /__test/invoke         {"cmd": C, "args": A}
//                               -> 200 {"ok": value} | {"err": "text"}
//        stock_request: the application's command handler;
//        plugin:dialog|open|save|message: the arguments are checked as the
//        shell checks them, recorded, and answered with the next value of the
//        dialog queue (a saved name without an extension gets the first
//        filter's, as in the shell) ({"err":"TEST_DIALOG_QUEUE_EMPTY"} when it is empty);
//        stock_document: recorded and answered from the same queue, like a
//        dialog (no window opens: the test sees what the page asked for);
//        a queued {"err": "CODE"} answers that error to any of these;
//        window_close: recorded and answered {"ok": true} (no window here to close);
//        any other name: {"err": "command <name> not found"}.
//   POST /__test/dialog-queue   [v1, v2, ...]  replaces the queue of dialog answers
//                               (a path, null, a list of paths, true/false,
//                               {"ok": true}, {"err": "CODE"}) -> {"ok":true}
//   GET  /__test/dialog-log     -> [{"cmd": C, "args": A}, ...] every dialog,
//                               document and window_close command asked, in order
//   DELETE /__test/dialog-log   clears the log -> {"ok":true}
//   POST /__test/clock          {"clock": N} fixes the engine's clock (UTC seconds),
//                               {"clock": null} returns to the real one -> {"ok":true}
// A malformed body, or one nested deeper than the request bound, answers 400
// with {"err": "INVALID_JSON"}.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <deque>
#include <iostream>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "lib/app_commands.hpp"
#include "lib/dialog_requests.hpp"
#include "lib/request_json.hpp"
#include "lib/served_files.hpp"
#include "lib/startup.hpp"

namespace {

using depot::Json;

struct HttpRequest {
  std::string method;
  std::string path;
  std::string body;
};

struct HttpResponse {
  int status = 200;
  std::string content_type = "application/json";
  std::string body;
};

// What the test has queued for the dialogs and what they were asked.
struct DialogScript {
  std::mutex mutex;
  std::deque<Json> answers;
  Json log = Json::array();
};

struct Host {
  std::unique_ptr<depot::SharedAppState> state;
  std::shared_ptr<std::optional<std::int64_t>> fixed_time;
  depot::ServedFiles files;
  DialogScript dialogs;
};

HttpResponse json_response(const Json& value, int status = 200) {
  return {status, "application/json", depot::dump_json(value)};
}

// {"ok": value} with the value's JSON text spliced in as the handler wrote
// it (replies of whole listings run to hundreds of megabytes), or {"err": text}.
std::string reply_envelope(const depot::CommandReply& reply) {
  if (!reply.ok) return depot::dump_json(Json{{"err", reply.body}});
  return "{\"ok\":" + reply.body + "}";
}

bool is_queued_error(const Json& answer) {
  return answer.is_object() && answer.size() == 1 && answer.contains("err") && answer["err"].is_string();
}

// Dialogs and the document command: recorded, then answered by the test's queue.
Json answer_from_queue(Host& host, const std::string& command, const Json& arguments) {
  if (depot::is_dialog_command(command)) {
    if (auto checked = depot::check_dialog_arguments(command, arguments); !checked)
      return Json{{"err", checked.error()}};
  }
  std::lock_guard lock(host.dialogs.mutex);
  host.dialogs.log.push_back(Json{{"cmd", command}, {"args", arguments}});
  if (host.dialogs.answers.empty()) return Json{{"err", "TEST_DIALOG_QUEUE_EMPTY"}};
  Json answer = std::move(host.dialogs.answers.front());
  host.dialogs.answers.pop_front();
  if (is_queued_error(answer)) return answer;
  // A saved name without an extension gets the filter's, as in the shell.
  if (command == depot::kDialogSave && answer.is_string())
    answer = depot::with_filter_extension(answer.get<std::string>(), nullptr,
                                          depot::parse_file_dialog(command, arguments)->filters);
  return Json{{"ok", std::move(answer)}};
}

HttpResponse invoke(Host& host, const Json& request) {
  if (!request.is_object() || !request.contains("cmd") || !request["cmd"].is_string())
    return json_response(Json{{"err", "INVALID_JSON"}}, 400);
  const std::string command = request["cmd"].get<std::string>();
  const Json arguments = request.contains("args") ? request["args"] : Json::object();
  if (depot::is_dialog_command(command) || command == "stock_document")
    return json_response(answer_from_queue(host, command, arguments));
  if (command == depot::kWindowClose) {
    std::lock_guard lock(host.dialogs.mutex);
    host.dialogs.log.push_back(Json{{"cmd", command}, {"args", arguments}});
    return json_response(Json{{"ok", true}});
  }
  std::string envelope;
  const bool handled = depot::handle_app_command(*host.state, command, depot::dump_json(arguments),
                                                 [&](depot::CommandReply reply) { envelope = reply_envelope(reply); });
  if (!handled) return json_response(Json{{"err", depot::unknown_command_message(command)}});
  return {200, "application/json", std::move(envelope)};
}

HttpResponse route(Host& host, const HttpRequest& request) {
  const bool is_get = request.method == "GET" || request.method == "HEAD";
  if (!request.path.starts_with("/__test/")) {
    if (!is_get) return {405, "text/plain", "method not allowed\n"};
    const depot::ServedFile* file = host.files.find(request.path);
    if (file == nullptr) return {404, "text/plain", "not found\n"};
    return {200, file->mime_type, file->body};
  }
  const std::string endpoint = request.path.substr(0, request.path.find('?'));
  if (endpoint == "/__test/dialog-log" && is_get) {
    std::lock_guard lock(host.dialogs.mutex);
    return json_response(host.dialogs.log);
  }
  if (endpoint == "/__test/dialog-log" && request.method == "DELETE") {
    std::lock_guard lock(host.dialogs.mutex);
    host.dialogs.log = Json::array();
    return json_response(Json{{"ok", true}});
  }
  if (request.method != "POST") return {404, "text/plain", "not found\n"};
  auto parsed = depot::parse_request_json(request.body);
  if (!parsed) return json_response(Json{{"err", parsed.error()}}, 400);
  Json& body = *parsed;
  if (endpoint == "/__test/invoke") return invoke(host, body);
  if (endpoint == "/__test/dialog-queue") {
    if (!body.is_array()) return json_response(Json{{"err", "INVALID_JSON"}}, 400);
    std::lock_guard lock(host.dialogs.mutex);
    host.dialogs.answers.assign(body.begin(), body.end());
    return json_response(Json{{"ok", true}});
  }
  if (endpoint == "/__test/clock") {
    const Json clock = body.is_object() && body.contains("clock") ? body["clock"] : Json("missing");
    if (!clock.is_null() && !clock.is_number_integer()) return json_response(Json{{"err", "INVALID_INPUT"}}, 400);
    // The clock is read under the state lock: set it under the same lock.
    host.state->with_lock([&](depot::AppState&) {
      *host.fixed_time = clock.is_null() ? std::nullopt : std::optional(clock.get<std::int64_t>());
    });
    return json_response(Json{{"ok", true}});
  }
  return {404, "text/plain", "not found\n"};
}

std::optional<HttpRequest> read_request(int fd) {
  std::string data;
  char buffer[65536];
  std::size_t header_end = std::string::npos;
  while ((header_end = data.find("\r\n\r\n")) == std::string::npos) {
    const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
    if (n <= 0 || data.size() > (1u << 20)) return std::nullopt;
    data.append(buffer, static_cast<std::size_t>(n));
  }
  HttpRequest request;
  const std::string head = data.substr(0, header_end);
  const std::size_t first_space = head.find(' ');
  const std::size_t second_space = head.find(' ', first_space + 1);
  if (first_space == std::string::npos || second_space == std::string::npos) return std::nullopt;
  request.method = head.substr(0, first_space);
  request.path = head.substr(first_space + 1, second_space - first_space - 1);

  std::size_t content_length = 0;
  std::string lower_head = head;
  for (char& c : lower_head) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (auto at = lower_head.find("\r\ncontent-length:"); at != std::string::npos)
    content_length = std::strtoull(head.c_str() + at + 17, nullptr, 10);
  if (content_length > (256u << 20)) return std::nullopt;
  request.body = data.substr(header_end + 4);
  while (request.body.size() < content_length) {
    const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
    if (n <= 0) return std::nullopt;
    request.body.append(buffer, static_cast<std::size_t>(n));
  }
  request.body.resize(content_length);
  return request;
}

const char* status_text(int status) {
  switch (status) {
    case 200: return "OK";
    case 400: return "Bad Request";
    case 404: return "Not Found";
    default: return "Method Not Allowed";
  }
}

void send_all(int fd, const std::string& data) {
  std::size_t sent = 0;
  while (sent < data.size()) {
    const ssize_t n = ::send(fd, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) return;
    sent += static_cast<std::size_t>(n);
  }
}

// One request per connection: the browser opens another for the next one.
void serve_connection(Host& host, int fd) {
  timeval timeout{30, 0};
  ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
  if (auto request = read_request(fd)) {
    HttpResponse response = route(host, *request);
    std::string head = "HTTP/1.1 " + std::to_string(response.status) + " " + status_text(response.status) +
                       "\r\nContent-Type: " + response.content_type +
                       "\r\nContent-Security-Policy: " + std::string(depot::kContentSecurityPolicy) +
                       "\r\nCache-Control: no-store\r\nConnection: close\r\nContent-Length: " +
                       std::to_string(response.body.size()) + "\r\n\r\n";
    send_all(fd, head);
    if (request->method != "HEAD") send_all(fd, response.body);
  }
  ::close(fd);
}

}  // namespace

int main(int argc, char** argv) {
  std::string data_dir;
  int port = 0;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--data-dir") == 0 && i + 1 < argc) {
      data_dir = argv[++i];
    } else if (std::strcmp(argv[i], "--port") == 0 && i + 1 < argc) {
      port = std::atoi(argv[++i]);
    }
  }
  if (data_dir.empty() || port < 0 || port > 65535) {
    std::cerr << "usage: depotone-testhost --data-dir DIR [--port N]\n";
    return 2;
  }
  ::signal(SIGPIPE, SIG_IGN);

  auto files = depot::ServedFiles::decompress(depot::embedded_files());
  if (!files) {
    std::cerr << "testhost: " << files.error() << '\n';
    return 1;
  }
  auto state = depot::open_app_state(data_dir);
  if (!state) {
    std::cerr << "testhost: " << state.error() << '\n';
    return 1;
  }
  auto host = std::make_unique<Host>();
  host->files = std::move(*files);
  host->fixed_time = std::make_shared<std::optional<std::int64_t>>();
  (*state)->clock = [fixed = host->fixed_time] { return fixed->value_or(depot::system_clock_seconds()); };
  host->state = std::make_unique<depot::SharedAppState>(std::move(*state));

  const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  const int on = 1;
  ::setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  socklen_t length = sizeof address;
  if (listener < 0 || ::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(listener, 64) != 0 || ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    std::cerr << "testhost: cannot listen on 127.0.0.1:" << port << ": " << std::strerror(errno) << '\n';
    return 1;
  }
  std::cout << "http://127.0.0.1:" << ntohs(address.sin_port) << "/" << std::endl;

  for (;;) {
    const int fd = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) {
      if (errno == EINTR || errno == ECONNABORTED) continue;
      std::cerr << "testhost: accept failed: " << std::strerror(errno) << '\n';
      return 1;
    }
    std::thread(serve_connection, std::ref(*host), fd).detach();
  }
}
