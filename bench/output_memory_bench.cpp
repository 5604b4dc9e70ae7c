// The whole listings and the CSV exports, and the memory of the engine's
// process, on the generated database (100,000 products x 10 warehouses:
// about 980,000 stock rows of active products, and 100,000 or 1,000,000
// movements), each beside a plain program doing the same work.
//
// The engine is the program's test driver (depotone-driver), started on a copy
// of the generated file as the program starts (the start-up check included) and
// signed in; each request goes through its pipe, and a figure runs from the
// request line sent until the reader has the whole reply line, files written
// and synced included. The plain program (this program started again with
// --serve-plain) has the file open and answers the same request with the same
// bytes through the same kind of pipe: it streams the rows of one SELECT (for
// the stock listing and the stock CSV, the walk of the active products in
// name order, the warehouses read once and each product's balances read by
// key), of only the values it writes, into a buffered file, synced with its
// folder as the engine's export files are and recorded by the same audit row,
// and into its reply as they are read (see support/plain_program.hpp). Every
// file and every reply line is compared with the engine's byte for byte.
// Plain and engine take turns, five rounds after one round of each that is
// not counted; each figure is printed as soon as it is taken.
//
// Counters per case: time_* (seconds; time_limit when the engine's time has
// a bound), peak_engine and peak_plain (MiB, the highest peak resident size
// of the rounds), peak_limit (80 MiB at rest + factor x out + 32 MiB) and
// out (MiB: the file, or the reply line).
//
// Memory: the driver's resident and private size (the pages it wrote itself,
// see memory_of) once started, once signed in, and after a cycle of work
// (the dashboard, reports.stock, reports.export and a movements export) done
// twice, beside the plain program after its own start-up (open, one PRAGMA
// integrity_check) and the same cycle; and the window program's main process
// once started under Xvfb beside the driver once started (what the window
// adds). Fresh processes each round, three rounds; memory_limit (80 MiB) is
// the most the engine may hold at rest.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "lib/request_command.hpp"
#include "lib/startup.hpp"
#include "support/child_process.hpp"
#include "support/data_folder.hpp"
#include "support/database_generator.hpp"
#include "support/driver_process.hpp"
#include "support/plain_program.hpp"
#include "support/side_by_side.hpp"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using depot::Json;
using depot::bench::PlainWork;

constexpr double kMiB = 1024.0 * 1024.0;
constexpr double kRestingMiB = 80;  // the most the engine's process may hold once started
constexpr int kRounds = 5;

// ---------------------------------------------------------------------------
// What is measured

struct Case {
  const char* name;
  const char* operation;
  const char* args;  // JSON; OUT stands for the output folder, WAREHOUSE for the first warehouse's id
  PlainWork plain;
  double memory_factor;  // peak <= 80 MiB + factor x out + 32 MiB
  double time_limit;     // engine <= limit x plain; 0: not bounded; kStockGoal: by file, below
};

// The stock listing and the stock CSV: 1.3 at 100,000 movements, 1.5 at
// 1,000,000.
constexpr double kStockGoal = -1;
double time_limit_of(const Case& c, std::int64_t movements) {
  if (c.time_limit != kStockGoal) return c.time_limit;
  return movements <= 100000 ? 1.3 : 1.5;
}

const Case kCases[] = {
    {"commercial.export/stock", "commercial.export",
     R"({"report":"stock","warehouse_id":"WAREHOUSE","path":"OUT/commercial.csv"})", PlainWork::stock_report_csv, 3,
     1.3},
    // Nearly three months of movements: just under the 100,000 rows an export
    // may hold in the larger file.
    {"commercial.export/movements", "commercial.export",
     R"({"report":"movements","from":"2025-01-01","to":"2025-03-30","path":"OUT/ledger.csv"})", PlainWork::ledger_csv,
     3, 1.5},
    {"products.export", "products.export", R"({"path":"OUT/products.csv"})", PlainWork::catalog_csv, 3, 1.3},
    // The stock CSV file goes to the disk as it is made: none of it is held.
    {"reports.export", "reports.export", R"({"path":"OUT/stock.csv"})", PlainWork::stock_csv_file, 0, kStockGoal},
    {"reports.csv", "reports.csv", "{}", PlainWork::stock_csv_reply, 3, kStockGoal},
    {"reports.stock", "reports.stock", "{}", PlainWork::stock_rows_json, 2, kStockGoal},
    {"stock.movements", "stock.movements", "{}", PlainWork::movement_rows_json, 2, 0},
};

Json arguments_for(const char* args, const fs::path& out) {
  std::string text = args;
  for (std::size_t at; (at = text.find("OUT")) != std::string::npos;) text.replace(at, 3, out.string());
  const std::string warehouse = depot::bench::generated_warehouse_id(1);
  for (std::size_t at; (at = text.find("WAREHOUSE")) != std::string::npos;) text.replace(at, 9, warehouse);
  return Json::parse(text);
}

// ---------------------------------------------------------------------------
// The plain program: --serve-plain DATABASE CHECK. Opens the file (and, when
// CHECK is "check", runs one PRAGMA integrity_check on it, as a plain program
// that checks its file before it serves), prints "ready", then answers each
// line "WORK OUT" with the work's reply line.

int serve_plain(const fs::path& database, const std::string& check) {
  sqlite3* db = depot::bench::open_plain_database(database);
  if (check == "check") {
    sqlite3_stmt* statement = nullptr;
    const bool ok = sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &statement, nullptr) == SQLITE_OK &&
                    sqlite3_step(statement) == SQLITE_ROW &&
                    std::strcmp(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)), "ok") == 0;
    sqlite3_finalize(statement);
    if (!ok) throw std::runtime_error("integrity check failed");
  }
  std::printf("ready\n");
  std::fflush(stdout);
  int work = 0;
  std::string out;
  while (std::cin >> work >> out) depot::bench::run_plain_work(db, static_cast<PlainWork>(work), out, STDOUT_FILENO);
  sqlite3_close_v2(db);
  return 0;
}

class PlainProcess {
 public:
  PlainProcess(const fs::path& database, bool check)
      : child_({"--serve-plain", database.string(), check ? "check" : "no-check"}) {
    if (child_.read_line() != "ready") throw std::runtime_error("the plain program did not start");
  }
  pid_t pid() const { return child_.pid(); }
  std::string request_line(PlainWork work, const fs::path& out) const {
    return std::to_string(static_cast<int>(work)) + " " + out.string();
  }
  depot::bench::ChildProcess& child() { return child_; }

 private:
  depot::bench::ChildProcess child_;
};

// ---------------------------------------------------------------------------
// The parent

bool same_file(const fs::path& a, const fs::path& b) {
  std::ifstream left(a, std::ios::binary), right(b, std::ios::binary);
  if (!left || !right) return false;
  std::vector<char> x(1 << 20), y(1 << 20);
  while (left && right) {
    left.read(x.data(), static_cast<std::streamsize>(x.size()));
    right.read(y.data(), static_cast<std::streamsize>(y.size()));
    if (left.gcount() != right.gcount() || !std::equal(x.begin(), x.begin() + left.gcount(), y.begin())) return false;
  }
  return left.eof() && right.eof();
}

// One timed request: from the line sent until the whole reply line is read,
// with the process's peak resident size over it.
struct Timed {
  double seconds = 0;
  double peak = 0;
};

Timed timed_request(depot::bench::ChildProcess& process, const std::string& line, std::string& reply) {
  depot::bench::reset_peak_resident(process.pid());
  Timed timed;
  timed.seconds = depot::bench::seconds_of([&] {
    process.send(line);
    process.read_line(reply);
  });
  timed.peak = depot::bench::memory_of(process.pid()).peak;
  return timed;
}

// One copy of the generated file at a time: the larger one is 800 MB.
depot::bench::GeneratedDataFolder& data_folder(std::int64_t movements) {
  static std::unique_ptr<depot::bench::GeneratedDataFolder> current;
  static std::int64_t current_movements = 0;
  if (!current || current_movements != movements) {
    current.reset();
    current = std::make_unique<depot::bench::GeneratedDataFolder>(movements);
    current_movements = movements;
  }
  return *current;
}

// The replies are kept between rounds so that reading them costs the same
// each time: their memory is reused.
std::string engine_reply, plain_reply;

void BM_Output(benchmark::State& bench, int index) {
  const Case& c = kCases[index];
  auto& folder = data_folder(bench.range(0));
  depot::bench::DriverProcess engine(folder.data_dir());
  engine.sign_in();
  PlainProcess plain(folder.database(), false);
  const char* file = depot::bench::plain_work_file(c.plain);
  depot::bench::Figure seconds;
  double engine_peak = 0, plain_peak = 0, out_bytes = 0;
  for (int round = -1; round < kRounds; ++round) {  // round -1 warms both up
    const fs::path plain_out = folder.fresh_out("plain"), engine_out = folder.fresh_out("engine");
    const Timed plain_run =
        timed_request(plain.child(), plain.request_line(c.plain, plain_out), plain_reply);
    const Timed engine_run =
        timed_request(engine.child(), engine.request_line(c.operation, arguments_for(c.args, engine_out)), engine_reply);
    if (!depot::bench::is_ok_reply(engine_reply)) {
      bench.SkipWithError(("the engine failed: " + engine_reply.substr(0, 200)).c_str());
      return;
    }
    if (engine_reply != plain_reply) {
      bench.SkipWithError("the engine's reply differs from the plain program's");
      return;
    }
    if (*file != '\0' && !same_file(engine_out / file, plain_out / file)) {
      bench.SkipWithError("the exported file differs from the plain program's");
      return;
    }
    if (round < 0) continue;
    seconds.add(engine_run.seconds, plain_run.seconds);
    engine_peak = std::max(engine_peak, engine_run.peak);
    plain_peak = std::max(plain_peak, plain_run.peak);
    out_bytes = *file != '\0' && c.plain == PlainWork::stock_csv_file ? fs::file_size(plain_out / file)
                                                                      : static_cast<double>(plain_reply.size());
  }
  for (auto _ : bench) bench.SetIterationTime(depot::bench::median(seconds.engine));
  seconds.report(bench, "time");
  if (const double limit = time_limit_of(c, bench.range(0)); limit > 0) bench.counters["time_limit"] = limit;
  bench.counters["out"] = out_bytes / kMiB;
  bench.counters["peak_engine"] = engine_peak / kMiB;
  bench.counters["peak_plain"] = plain_peak / kMiB;
  bench.counters["peak_limit"] = kRestingMiB + c.memory_factor * out_bytes / kMiB + 32;
}

// ---------------------------------------------------------------------------
// Memory of the driver after start-up, sign-in and work

// The cycle of work: the dashboard, the stock listing, the stock CSV file and
// a movements export, on both sides.
void engine_cycle(depot::bench::DriverProcess& engine, const depot::bench::GeneratedDataFolder& folder) {
  engine.request("dashboard", Json::object(), engine_reply);
  engine.request("reports.stock", Json::object(), engine_reply);
  engine.request("reports.export", arguments_for(kCases[3].args, folder.fresh_out("engine")), engine_reply);
  engine.request("commercial.export", arguments_for(kCases[1].args, folder.fresh_out("engine")), engine_reply);
}

void plain_cycle(PlainProcess& plain, const depot::bench::GeneratedDataFolder& folder) {
  for (const PlainWork work :
       {PlainWork::dashboard, PlainWork::stock_rows_json, PlainWork::stock_csv_file, PlainWork::ledger_csv}) {
    plain.child().send(plain.request_line(work, folder.fresh_out("plain")));
    plain.child().read_line(plain_reply);
  }
}

void BM_DriverMemory(benchmark::State& bench) {
  auto& folder = data_folder(bench.range(0));
  depot::bench::Figure started, signed_in, worked, worked_again;
  depot::bench::Figure started_private, signed_in_private, worked_private, worked_again_private;
  auto add = [](depot::bench::Figure& resident, depot::bench::Figure& own, const depot::bench::ProcessMemory& engine,
                const depot::bench::ProcessMemory& plain) {
    resident.add(engine.resident, plain.resident);
    own.add(engine.private_bytes, plain.private_bytes);
  };
  for (auto _ : bench) {
    PlainProcess plain(folder.database(), true);
    const auto plain_started = depot::bench::memory_of(plain.pid());
    depot::bench::DriverProcess engine(folder.data_dir());
    add(started, started_private, depot::bench::memory_of(engine.pid()), plain_started);
    engine.sign_in();
    add(signed_in, signed_in_private, depot::bench::memory_of(engine.pid()), plain_started);
    engine_cycle(engine, folder);
    plain_cycle(plain, folder);
    add(worked, worked_private, depot::bench::memory_of(engine.pid()), depot::bench::memory_of(plain.pid()));
    engine_cycle(engine, folder);
    plain_cycle(plain, folder);
    add(worked_again, worked_again_private, depot::bench::memory_of(engine.pid()),
        depot::bench::memory_of(plain.pid()));
    engine.finish();
  }
  started.report(bench, "started", kMiB);
  started_private.report(bench, "started_private", kMiB);
  signed_in.report(bench, "signed_in", kMiB);
  signed_in_private.report(bench, "signed_in_private", kMiB);
  worked.report(bench, "worked", kMiB);
  worked_private.report(bench, "worked_private", kMiB);
  worked_again.report(bench, "worked_again", kMiB);
  worked_again_private.report(bench, "worked_again_private", kMiB);
  bench.counters["memory_limit"] = kRestingMiB;
}

// ---------------------------------------------------------------------------
// Memory of the window program's main process once started under Xvfb

// The processes whose parent is `pid`.
std::vector<pid_t> children_of(pid_t pid) {
  std::vector<pid_t> children;
  for (const auto& entry : fs::directory_iterator("/proc")) {
    const std::string name = entry.path().filename();
    if (name.empty() || !std::isdigit(static_cast<unsigned char>(name[0]))) continue;
    std::ifstream stat(entry.path() / "stat");
    std::string text;
    if (!std::getline(stat, text)) continue;
    // pid (comm) state ppid ...: the command may hold blanks and brackets.
    const auto close = text.rfind(')');
    if (close == std::string::npos) continue;
    int parent = 0;
    char state = 0;
    if (std::sscanf(text.c_str() + close + 1, " %c %d", &state, &parent) == 2 && parent == pid)
      children.push_back(std::stoi(name));
  }
  return children;
}

// The process below `root` (at any depth) that runs `program`, or -1.
pid_t descendant_running(pid_t root, const fs::path& program) {
  for (const pid_t child : children_of(root)) {
    std::error_code error;
    if (fs::read_symlink("/proc/" + std::to_string(child) + "/exe", error) == program) return child;
    if (const pid_t found = descendant_running(child, program); found > 0) return found;
  }
  return -1;
}

// The window program on a copy of the database in a home of its own under
// `root`, under xvfb-run with a session bus of its own, as the native smoke
// test starts it; stopped with the object.
class WindowProgram {
 public:
  WindowProgram(const fs::path& root, const fs::path& database) : root_(root) {
    for (const char* folder : {"xdg-data", "xdg-cache", "xdg-config", "home", "runtime"})
      fs::create_directories(root_ / folder);
    fs::permissions(root_ / "runtime", fs::perms::owner_all);
    fs::create_directories(data_dir());
    depot::bench::copy_database(database, data_dir() / depot::kDatabaseFileName);
    std::vector<std::string> environment = {
        "XDG_DATA_HOME=" + (root_ / "xdg-data").string(),   "XDG_CACHE_HOME=" + (root_ / "xdg-cache").string(),
        "XDG_CONFIG_HOME=" + (root_ / "xdg-config").string(), "XDG_RUNTIME_DIR=" + (root_ / "runtime").string(),
        "HOME=" + (root_ / "home").string(),                   "GSETTINGS_BACKEND=memory"};
    for (char** variable = environ; *variable != nullptr; ++variable) {
      const std::string_view text = *variable;
      const auto name = text.substr(0, text.find('='));
      const bool replaced = std::ranges::any_of(environment, [&](const std::string& own) {
        return own.starts_with(std::string(name) + "=");
      });
      if (!replaced && name != "DISPLAY" && name != "WAYLAND_DISPLAY" && name != "DBUS_SESSION_BUS_ADDRESS")
        environment.emplace_back(text);
    }
    std::vector<std::string> words = {"xvfb-run", "-a", "-s", "-screen 0 1600x1000x24", "dbus-run-session", "--",
                                      depot::bench::window_program().string()};
    std::vector<char*> argv, envp;
    for (auto& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    for (auto& variable : environment) envp.push_back(variable.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    const int spawned = ::posix_spawnp(&xvfb_run_, "xvfb-run", &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) throw std::runtime_error("cannot start xvfb-run");
  }
  WindowProgram(const WindowProgram&) = delete;
  WindowProgram& operator=(const WindowProgram&) = delete;
  ~WindowProgram() { stop(); }

  fs::path data_dir() const { return root_ / "xdg-data" / depot::kApplicationId; }

  // The main process's memory once its start-up is over: the web engine's
  // processes run (the window opens once the file has passed the check) and
  // the main process's resident size has not moved by more than 1 MiB for
  // two seconds.
  depot::bench::ProcessMemory memory_once_started() {
    using namespace std::chrono;
    const auto deadline = steady_clock::now() + minutes(3);
    double last = -1;
    int steady = 0;
    while (steady_clock::now() < deadline) {
      std::this_thread::sleep_for(milliseconds(250));
      if (main_ < 0) main_ = descendant_running(xvfb_run_, depot::bench::window_program());
      if (main_ < 0 || children_of(main_).empty()) continue;
      const auto memory = depot::bench::memory_of(main_);
      steady = std::abs(memory.resident - last) < kMiB ? steady + 1 : 0;
      last = memory.resident;
      if (steady >= 8) return memory;
    }
    throw std::runtime_error("the window program did not settle after start-up");
  }

 private:
  // Ends the window program (xvfb-run then ends its display and bus), by
  // force if it is still there after 30 seconds.
  void stop() {
    if (xvfb_run_ < 0) return;
    if (main_ < 0) main_ = descendant_running(xvfb_run_, depot::bench::window_program());
    if (main_ > 0) ::kill(main_, SIGTERM);
    int status = 0;
    for (int waited = 0; ::waitpid(xvfb_run_, &status, WNOHANG) == 0; ++waited) {
      if (waited == 120) {
        if (main_ > 0) ::kill(main_, SIGKILL);
        ::kill(xvfb_run_, SIGTERM);
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(250));
    }
    xvfb_run_ = main_ = -1;
  }
  fs::path root_;
  pid_t xvfb_run_ = -1;
  pid_t main_ = -1;
};

void BM_WindowMemory(benchmark::State& bench) {
  auto& folder = data_folder(bench.range(0));
  depot::bench::Figure resident, own;
  for (auto _ : bench) {
    const fs::path root = folder.fresh_out("window");
    depot::bench::ProcessMemory window;
    {
      WindowProgram program(root, folder.database());
      window = program.memory_once_started();
    }
    fs::remove_all(root);
    depot::bench::DriverProcess engine(folder.data_dir());
    const auto driver = depot::bench::memory_of(engine.pid());
    engine.finish();
    resident.add(window.resident, driver.resident);
    own.add(window.private_bytes, driver.private_bytes);
  }
  resident.report(bench, "window", kMiB);
  own.report(bench, "window_private", kMiB);
}

void register_benchmarks() {
  for (const std::int64_t movements : {100000, 1000000}) {
    for (int i = 0; i < static_cast<int>(std::size(kCases)); ++i) {
      benchmark::RegisterBenchmark((std::string("BM_Output/") + kCases[i].name).c_str(), BM_Output, i)
          ->ArgName("movements")
          ->Arg(movements)
          ->Iterations(1)
          ->UseManualTime()
          ->Unit(benchmark::kSecond);
    }
    benchmark::RegisterBenchmark("BM_DriverMemory", BM_DriverMemory)
        ->ArgName("movements")
        ->Arg(movements)
        ->Iterations(3)
        ->Unit(benchmark::kSecond);
    benchmark::RegisterBenchmark("BM_WindowMemory", BM_WindowMemory)
        ->ArgName("movements")
        ->Arg(movements)
        ->Iterations(3)
        ->Unit(benchmark::kSecond);
  }
}

}  // namespace

int main(int argc, char** argv) {
  register_benchmarks();
  return depot::bench::benchmark_main(
      argc, argv, {{"--serve-plain", 2, [](char** arguments) { return serve_plain(arguments[0], arguments[1]); }}});
}
