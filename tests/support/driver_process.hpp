#pragma once
// Test support for the programs that spawn the headless driver; they define
// DEPOTONE_DRIVER_PATH.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace depot::testing {

// The headless driver as a child process: one request line in, one reply
// line out. With `display` it also runs document jobs (it needs a display).
// `prepare`, when given, runs in the child just before the driver starts (to
// set its environment or its mounts); when it answers false the child ends
// with code 77 instead.
class DriverProcess {
 public:
  explicit DriverProcess(const std::filesystem::path& data_dir, bool display = false,
                         const std::function<bool()>& prepare = {}) {
    int to_child[2];
    int from_child[2];
    // Not inherited by another child started meanwhile, which would keep
    // this driver's input open after it is closed here.
    if (::pipe2(to_child, O_CLOEXEC) != 0 || ::pipe2(from_child, O_CLOEXEC) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      ::dup2(to_child[0], STDIN_FILENO);
      ::dup2(from_child[1], STDOUT_FILENO);
      ::close(to_child[1]);
      ::close(from_child[0]);
      if (prepare && !prepare()) ::_exit(77);
      ::execl(DEPOTONE_DRIVER_PATH, DEPOTONE_DRIVER_PATH, "--data-dir", data_dir.c_str(),
              display ? "--display" : nullptr, nullptr);
      ::_exit(127);
    }
    ::close(to_child[0]);
    ::close(from_child[1]);
    input_ = ::fdopen(to_child[1], "w");
    output_ = ::fdopen(from_child[0], "r");
  }
  DriverProcess(const DriverProcess&) = delete;
  DriverProcess& operator=(const DriverProcess&) = delete;
  ~DriverProcess() { finish(); }

  std::string send(const std::string& line) {
    std::fputs((line + "\n").c_str(), input_);
    std::fflush(input_);
    return read_line();
  }
  // The first run's administrator "admin", signed in: the session token, or
  // the empty text when either step fails.
  std::string set_up_and_sign_in_admin() {
    if (send(R"({"operation":"auth.setup","args":{"username":"admin","name":"Chef","password":"motdepasse-admin"}})") !=
        R"({"ok":{"ok":true}})")
      return {};
    const std::string reply =
        send(R"({"operation":"auth.login","args":{"username":"admin","password":"motdepasse-admin"}})");
    static constexpr std::string_view kTokenKey = R"("token":")";
    const auto at = reply.find(kTokenKey);
    if (!reply.starts_with(R"({"ok":)") || at == std::string::npos) return {};
    const auto from = at + kTokenKey.size();
    return reply.substr(from, reply.find('"', from) - from);
  }
  std::string read_line() {
    std::string line;
    for (int c; (c = std::fgetc(output_)) != EOF && c != '\n';) line.push_back(static_cast<char>(c));
    return line;
  }
  // Closes the input and answers the exit code.
  int finish() {
    if (pid_ <= 0) return -1;
    if (input_ != nullptr) std::fclose(input_);
    input_ = nullptr;
    int status = 0;
    struct rusage usage {};
    ::wait4(pid_, &status, 0, &usage);
    peak_memory_kib_ = usage.ru_maxrss;
    pid_ = 0;
    if (output_ != nullptr) std::fclose(output_);
    output_ = nullptr;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  // Once finished: the most memory the driver ever held, in KiB.
  long peak_memory_kib() const { return peak_memory_kib_; }

 private:
  pid_t pid_ = -1;
  FILE* input_ = nullptr;
  FILE* output_ = nullptr;
  long peak_memory_kib_ = 0;
};

}  // namespace depot::testing
