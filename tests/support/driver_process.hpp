#pragma once
// Test support for the programs that spawn the headless driver; they define
// DEPOTONE_DRIVER_PATH.
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

namespace depot::testing {

// The headless driver as a child process: one request line in, one reply
// line out. With `display` it also runs document jobs (it needs a display).
class DriverProcess {
 public:
  explicit DriverProcess(const std::filesystem::path& data_dir, bool display = false) {
    int to_child[2];
    int from_child[2];
    if (::pipe(to_child) != 0 || ::pipe(from_child) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      ::dup2(to_child[0], STDIN_FILENO);
      ::dup2(from_child[1], STDOUT_FILENO);
      ::close(to_child[1]);
      ::close(from_child[0]);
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
    ::waitpid(pid_, &status, 0);
    pid_ = 0;
    if (output_ != nullptr) std::fclose(output_);
    output_ = nullptr;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

 private:
  pid_t pid_ = -1;
  FILE* input_ = nullptr;
  FILE* output_ = nullptr;
};

}  // namespace depot::testing
