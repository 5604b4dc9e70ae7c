// Headless driver: opens DIR/stock.db exactly as start-up does, then reads one
// JSON object per line on standard input and prints one reply line each.
//   {"token": T, "operation": "name", "args": V}  -> {"ok": <reply>} | {"err": "<text>"}
//   {"clock": N} / {"clock": null}                 -> {"ok":true}
//   a line that is not JSON, or nests deeper than
//   the request bound                              -> {"err":"INVALID_JSON"}
// A start-up failure prints {"err":"<code>"} and exits 1.
#include <cstdint>
#include <cstring>
#include <iostream>
#include <memory>
#include <optional>
#include <string>

#include "lib/request_command.hpp"
#include "lib/request_json.hpp"
#include "lib/startup.hpp"

namespace {

void print_err(const std::string& text) { std::cout << depot::dump_json(depot::Json{{"err", text}}) << '\n' << std::flush; }

}  // namespace

int main(int argc, char** argv) {
  std::string data_dir;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--data-dir") == 0 && i + 1 < argc) data_dir = argv[++i];
  }
  if (data_dir.empty()) {
    std::cerr << "usage: depotone-driver --data-dir DIR\n";
    return 2;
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
    auto reply = depot::handle_stock_request(shared, line);
    if (reply.ok) {
      std::cout << "{\"ok\":" << reply.body << "}\n" << std::flush;
    } else {
      print_err(reply.body);
    }
  }
  return 0;
}
