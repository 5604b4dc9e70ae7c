#pragma once
// Benchmarks that measure a whole process (its start-up, its memory, requests
// through a pipe) run a program of their own as a child: the program's test
// driver, or this same program again with other arguments. They talk to it
// one line at a time over its standard input and output.
#include <sys/types.h>

#include <filesystem>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace depot::bench {

class ChildProcess {
 public:
  // `program` started with `arguments`. Throws std::runtime_error when it
  // cannot be started.
  ChildProcess(const std::filesystem::path& program, const std::vector<std::string>& arguments);
  // This program, started again with `arguments` after its own name.
  explicit ChildProcess(const std::vector<std::string>& arguments);
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;
  // Closes the child's input and waits for it.
  ~ChildProcess();

  pid_t pid() const { return pid_; }
  // Writes `line` and a line feed to the child.
  void send(std::string_view line);
  // The next line the child writes, without its line feed, in `line` (whose
  // memory is reused: a reader of replies of hundreds of megabytes keeps
  // one buffer); throws when the child ends first.
  void read_line(std::string& line);
  std::string read_line() {
    std::string line;
    read_line(line);
    return line;
  }
  std::string ask(std::string_view line) {
    send(line);
    return read_line();
  }
  // Closes the child's input and waits for it; throws unless it exited with 0.
  void finish();

 private:
  pid_t pid_ = -1;
  int to_child_ = -1;
  int from_child_ = -1;
  std::vector<char> buffer_ = std::vector<char>(std::size_t{1} << 20);
  std::size_t buffered_begin_ = 0, buffered_end_ = 0;
};

// What a child started as "this-program FLAG ARGUMENT..." does.
struct ChildMode {
  const char* flag;  // e.g. "--serve-plain"
  int arguments;     // how many follow the flag
  std::function<int(char** arguments)> run;
};

// main() of a benchmark program whose children are the program itself: runs
// the mode that the command line names (a failure is printed and exits with
// 1), or else every registered benchmark.
int benchmark_main(int argc, char** argv, std::initializer_list<ChildMode> modes);

// Everything a child started with `arguments` writes before it exits with 0.
std::string output_of_child(const std::vector<std::string>& arguments);

// Memory of a process, in bytes: resident now (VmRSS) and at its peak
// (VmHWM), and private: the pages it has written itself (Private_Dirty: its
// heap, stacks and the libraries' relocated data). Unwritten pages of a
// library are left out even when no other process maps it at the moment.
struct ProcessMemory {
  double resident = 0;
  double peak = 0;
  double private_bytes = 0;
};
ProcessMemory memory_of(pid_t pid);
// Starts a new peak of `pid` from its current size.
void reset_peak_resident(pid_t pid);

// The same for this process.
double resident_bytes();
double peak_resident_bytes();
void reset_peak_resident();

}  // namespace depot::bench
