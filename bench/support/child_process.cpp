/*
 * Runs a child process whose standard input and output are tied to pipes, swaps lines with it,
 * picks between a child mode and the benchmark runner in main, and reads process memory from
 * /proc. The parent writes with send and reads with read_line, whose buffer keeps bytes past a
 * line feed for the next call; finish, or the destructor, gives the child end of input and reaps
 * it.
 */
#include "support/child_process.hpp"
#include "support/figure_reporter.hpp"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <stdexcept>

extern char** environ;

namespace depot::bench {

namespace {

std::filesystem::path this_program() { return std::filesystem::read_symlink("/proc/self/exe"); }

}  // namespace

ChildProcess::ChildProcess(const std::vector<std::string>& arguments) : ChildProcess(this_program(), arguments) {}

ChildProcess::ChildProcess(const std::filesystem::path& program, const std::vector<std::string>& arguments) {
  int input[2], output[2];
  // Both pipes are close-on-exec so the parent's ends do not leak into the child; the dup2 actions
  // give the child its stdin and stdout as copies without that flag.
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
  std::vector<std::string> words{program.string()};
  words.insert(words.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (auto& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  // argv points into words, which must outlive this call.
  const int spawned = ::posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(input[0]);
  ::close(output[1]);
  // The child's ends were just closed here so that closing to_child_ later gives the child end of
  // input, and a read here gets zero once the child exits.
  to_child_ = input[1];
  from_child_ = output[0];
  if (spawned != 0) {
    ::close(to_child_);
    ::close(from_child_);
    pid_ = -1;
    throw std::runtime_error("cannot start " + program.string());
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
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) throw std::runtime_error("the child process stopped reading");
    left.remove_prefix(static_cast<std::size_t>(written));
  }
}

void ChildProcess::read_line(std::string& line) {
  line.clear();
  for (;;) {
    const char* begin = buffer_.data() + buffered_begin_;
    const std::size_t available = buffered_end_ - buffered_begin_;
    // A line already buffered is returned at once; the bytes after its line feed stay for the next
    // call.
    if (const void* end = std::memchr(begin, '\n', available); end != nullptr) {
      const auto length = static_cast<std::size_t>(static_cast<const char*>(end) - begin);
      line.append(begin, length);
      buffered_begin_ += length + 1;
      return;
    }
    // No line feed yet: the partial line is kept and the whole buffer refilled from its start, so
    // a line longer than the 1 MiB buffer is gathered over several reads.
    line.append(begin, available);
    buffered_begin_ = buffered_end_ = 0;
    const ssize_t got = ::read(from_child_, buffer_.data(), buffer_.size());
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) throw std::runtime_error("the child process ended without an answer");
    buffered_end_ = static_cast<std::size_t>(got);
  }
}

void ChildProcess::finish() {
  if (pid_ < 0) return;
  ::close(to_child_);
  ::close(from_child_);
  int status = 0;
  const pid_t waited = ::waitpid(pid_, &status, 0);
  // Cleared before the status check, so after a throw the destructor's call returns at once.
  pid_ = -1;
  if (waited < 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
    throw std::runtime_error("the child process failed");
}

int benchmark_main(int argc, char** argv, std::initializer_list<ChildMode> modes) {
  for (const ChildMode& mode : modes) {
    // A mode matches only with exactly its argument count after the program name and flag: for
    // "prog --serve-bare DB" argc is 3 and arguments is 1.
    if (argc != mode.arguments + 2 || std::strcmp(argv[1], mode.flag) != 0) continue;
    try {
      return mode.run(argv + 2);
    } catch (const std::exception& error) {
      std::fprintf(stderr, "%s: %s\n", mode.flag, error.what());
      return 1;
    }
  }
  // No mode matched, so this is the parent, and results go to FigureReporter.
  benchmark::Initialize(&argc, argv);
  FigureReporter figures;
  benchmark::RunSpecifiedBenchmarks(&figures);
  benchmark::Shutdown();
  return 0;
}

std::string output_of_child(const std::vector<std::string>& arguments) {
  ChildProcess child(arguments);
  std::string text;
  try {
    // Lines are gathered until read_line throws at the end of the output; finish then throws
    // unless the child exited with 0.
    for (;;) text += child.read_line() + '\n';
  } catch (const std::runtime_error&) {
  }
  child.finish();
  return text;
}

namespace {

// The value of the first line starting with `field` in a /proc file, in bytes
// (the files give kB).
double proc_field_bytes(const std::string& file, const char* field) {
  std::ifstream status(file);
  std::string line;
  while (std::getline(status, line)) {
    // stod skips the spaces after the field name and stops at the unit: "VmRSS:   2048 kB" gives
    // 2048 × 1024 = 2097152 bytes.
    if (line.starts_with(field)) return std::stod(line.substr(std::strlen(field))) * 1024;
  }
  throw std::runtime_error(std::string("no ") + field + " in " + file);
}

std::string proc_file(pid_t pid, const char* name) { return "/proc/" + std::to_string(pid) + "/" + name; }

}  // namespace

ProcessMemory memory_of(pid_t pid) {
  const std::string status = proc_file(pid, "status"), rollup = proc_file(pid, "smaps_rollup");
  return {proc_field_bytes(status, "VmRSS:"), proc_field_bytes(status, "VmHWM:"),
          proc_field_bytes(rollup, "Private_Dirty:")};
}

// The temporary stream writes to the process's clear_refs file and is closed at the end of the
// statement.
void reset_peak_resident(pid_t pid) { std::ofstream(proc_file(pid, "clear_refs")) << "5"; }

double resident_bytes() { return memory_of(::getpid()).resident; }
double peak_resident_bytes() { return memory_of(::getpid()).peak; }
void reset_peak_resident() { reset_peak_resident(::getpid()); }

}  // namespace depot::bench
