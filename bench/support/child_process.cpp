#include "support/child_process.hpp"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>

extern char** environ;

namespace depot::bench {

ChildProcess::ChildProcess(const std::vector<std::string>& arguments) {
  int input[2], output[2];
  if (::pipe2(input, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
  if (::pipe2(output, O_CLOEXEC) != 0) {
    ::close(input[0]);
    ::close(input[1]);
    throw std::runtime_error("pipe");
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, input[0], STDIN_FILENO);
  posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
  const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
  std::vector<std::string> words{self};
  words.insert(words.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (auto& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  const int spawned = ::posix_spawn(&pid_, self.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(input[0]);
  ::close(output[1]);
  to_child_ = input[1];
  from_child_ = ::fdopen(output[0], "r");
  if (spawned != 0 || from_child_ == nullptr) {
    pid_ = -1;
    throw std::runtime_error("cannot start " + self);
  }
}

ChildProcess::~ChildProcess() {
  try {
    finish();
  } catch (const std::exception&) {
  }
}

void ChildProcess::send(std::string_view line) {
  std::string text(line);
  text += '\n';
  std::string_view left = text;
  while (!left.empty()) {
    const ssize_t written = ::write(to_child_, left.data(), left.size());
    if (written <= 0) throw std::runtime_error("the child process stopped reading");
    left.remove_prefix(static_cast<std::size_t>(written));
  }
}

std::string ChildProcess::read_line() {
  std::string line;
  for (int c; (c = std::fgetc(from_child_)) != EOF;) {
    if (c == '\n') return line;
    line += static_cast<char>(c);
  }
  throw std::runtime_error("the child process ended without an answer");
}

void ChildProcess::finish() {
  if (pid_ < 0) return;
  ::close(to_child_);
  std::fclose(from_child_);
  int status = 0;
  const pid_t waited = ::waitpid(pid_, &status, 0);
  pid_ = -1;
  if (waited < 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
    throw std::runtime_error("the child process failed");
}

int benchmark_main(int argc, char** argv, std::initializer_list<ChildMode> modes) {
  for (const ChildMode& mode : modes) {
    if (argc != mode.arguments + 2 || std::strcmp(argv[1], mode.flag) != 0) continue;
    try {
      return mode.run(argv + 2);
    } catch (const std::exception& error) {
      std::fprintf(stderr, "%s: %s\n", mode.flag, error.what());
      return 1;
    }
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

std::string output_of_child(const std::vector<std::string>& arguments) {
  ChildProcess child(arguments);
  std::string text;
  try {
    for (;;) text += child.read_line() + '\n';
  } catch (const std::runtime_error&) {
  }
  child.finish();
  return text;
}

namespace {

double status_bytes(const char* field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.starts_with(field)) return std::stod(line.substr(std::strlen(field))) * 1024;
  }
  throw std::runtime_error(std::string("no ") + field + " in /proc/self/status");
}

}  // namespace

double resident_bytes() { return status_bytes("VmRSS:"); }
double peak_resident_bytes() { return status_bytes("VmHWM:"); }
void reset_peak_resident() { std::ofstream("/proc/self/clear_refs") << "5"; }

}  // namespace depot::bench
