#pragma once
// Benchmarks that measure a whole process (its start-up, its resident memory,
// requests through a pipe) run this same program again as a child with other
// arguments, and talk to it one line at a time over its standard input and
// output.
#include <sys/types.h>

#include <cstdio>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace depot::bench {

class ChildProcess {
 public:
  // This program, started again with `arguments` after its own name. Throws
  // std::runtime_error when it cannot be started.
  explicit ChildProcess(const std::vector<std::string>& arguments);
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;
  // Closes the child's input and waits for it.
  ~ChildProcess();

  // Writes `line` and a line feed to the child.
  void send(std::string_view line);
  // The next line the child writes, without its line feed; throws when the
  // child ends first.
  std::string read_line();
  std::string ask(std::string_view line) {
    send(line);
    return read_line();
  }
  // Closes the child's input and waits for it; throws unless it exited with 0.
  void finish();

 private:
  pid_t pid_ = -1;
  int to_child_ = -1;
  std::FILE* from_child_ = nullptr;
};

// What a child started as "this-program FLAG ARGUMENT..." does.
struct ChildMode {
  const char* flag;  // e.g. "--serve-engine"
  int arguments;     // how many follow the flag
  std::function<int(char** arguments)> run;
};

// main() of a benchmark program whose children are the program itself: runs
// the mode that the command line names (a failure is printed and exits with
// 1), or else every registered benchmark.
int benchmark_main(int argc, char** argv, std::initializer_list<ChildMode> modes);

// Everything a child started with `arguments` writes before it exits with 0.
std::string output_of_child(const std::vector<std::string>& arguments);

// The whole process's resident memory now and at its peak (VmRSS, VmHWM), in
// bytes, and the start of a new peak from the current size.
double resident_bytes();
double peak_resident_bytes();
void reset_peak_resident();

}  // namespace depot::bench
