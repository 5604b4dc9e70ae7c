#pragma once
// The program's engine as the window runs it, in a process of its own: the
// test driver (build folder's depotone-driver) on a data folder, which starts
// up as the program does, the start-up check included, and then answers one
// request line with one reply line ({"ok":<reply>} or {"err":"CODE"}).
#include <sys/types.h>

#include <filesystem>
#include <string>
#include <string_view>

#include "lib/result.hpp"
#include "support/child_process.hpp"

namespace depot::bench {

// The driver built beside the benchmarks, and the window program.
std::filesystem::path driver_program();
std::filesystem::path window_program();

class DriverProcess {
 public:
  // Starts the driver and waits until its start-up is done. Throws
  // std::runtime_error when it fails.
  explicit DriverProcess(const std::filesystem::path& data_dir);

  pid_t pid() const { return child_.pid(); }
  // auth.login as the generated operator, whose token the requests then carry.
  void sign_in();
  // Sends the request and reads its whole reply line into `reply` (memory
  // reused); the reply must be {"ok":...}.
  void request(std::string_view operation, const Json& args, std::string& reply);
  // The request line as `request` sends it, for a caller that times it.
  std::string request_line(std::string_view operation, const Json& args) const;
  ChildProcess& child() { return child_; }
  void finish() { child_.finish(); }

 private:
  ChildProcess child_;
  std::string token_;
};

// True when a reply line of the driver is a success.
bool is_ok_reply(std::string_view reply);

}  // namespace depot::bench
