/*
 * Runs the driver as a child process and exchanges one JSON line with it per request. The
 * constructor waits for start-up and sign_in stores the session token. request_line and request
 * then send that token with each operation.
 */
#include "support/driver_process.hpp"

#include <stdexcept>

#include "lib/request_command.hpp"
#include "support/database_generator.hpp"

namespace depot::bench {

std::filesystem::path driver_program() { return DEPOTONE_BENCH_DRIVER; }
std::filesystem::path window_program() { return DEPOTONE_BENCH_WINDOW_PROGRAM; }

// Checks only the prefix, with no whitespace allowed after the brace.
bool is_ok_reply(std::string_view reply) { return reply.starts_with("{\"ok\":"); }

DriverProcess::DriverProcess(const std::filesystem::path& data_dir)
    : child_(driver_program(), {"--data-dir", data_dir.string()}) {
  // The driver reads its first line once start-up is over; a clock line is
  // answered without touching anything.
  const std::string ready = child_.ask(R"({"clock":null})");
  if (!is_ok_reply(ready)) throw std::runtime_error("driver start-up: " + ready);
}

void DriverProcess::sign_in() {
  const std::string reply = child_.ask(dump_json(Json{
      {"token", nullptr},
      {"operation", "auth.login"},
      {"args", {{"username", kGeneratedOperatorUsername}, {"password", kGeneratedOperatorPassword}}}}));
  if (!is_ok_reply(reply)) throw std::runtime_error("sign-in: " + reply);
  // request_line sends token_ as it is stored here; before sign_in it is empty.
  token_ = Json::parse(reply).at("ok").at("token").get<std::string>();
}

std::string DriverProcess::request_line(std::string_view operation, const Json& args) const {
  return dump_json(Json{{"token", token_}, {"operation", operation}, {"args", args}});
}

void DriverProcess::request(std::string_view operation, const Json& args, std::string& reply) {
  child_.send(request_line(operation, args));
  child_.read_line(reply);
  // The error text keeps only the first 200 characters of the reply.
  if (!is_ok_reply(reply)) throw std::runtime_error(std::string(operation) + ": " + reply.substr(0, 200));
}

}  // namespace depot::bench
