// Peak memory and time of the whole listings and the CSV exports on the
// generated database (100,000 products x 10 warehouses: 1,000,000 stock rows,
// and 1,000,000 movements), each beside a bare program that runs the same
// SELECT and writes the same bytes.
//
// Every measurement runs in a process of its own: this program started again
// with --measure. The child opens the file with the application's connection
// settings (without the start-up check, which is measured elsewhere), resets
// its peak resident size (/proc/self/clear_refs), runs one operation through
// the dispatcher as the request command does (or the bare program), and
// prints its time, its peak resident memory (VmHWM) and what it made.
//
// Counters per operation: engine_s and bare_s (best of two runs each),
// time_ratio and time_limit, out_MiB (the CSV, or the reply of a listing),
// peak_MiB and peak_limit_MiB (factor x out + 32 MiB). The exported files are
// compared with the bare program's, byte for byte.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sqlite3.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/dispatcher.hpp"
#include "engine/stock_listing_query.hpp"
#include "support/database_generator.hpp"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using depot::Json;

const depot::bench::DatabaseShape kLarge{.products = 100000, .warehouses = 10, .movements = 1000000};
constexpr double kMiB = 1024.0 * 1024.0;
constexpr const char* kToken = "bench-token";

// ---------------------------------------------------------------------------
// What is measured

enum class Bare { stock_report_csv, catalog_csv, stock_csv, stock_rows, movement_rows, ledger_csv };

struct Case {
  const char* name;
  const char* operation;
  const char* args;      // JSON; OUT stands for the output folder
  const char* file;      // the exported file in OUT, or ""
  Bare bare;
  double memory_factor;  // peak <= factor x out + 32 MiB
  double time_limit;     // engine <= limit x bare; 0: not bounded
};

const Case kCases[] = {
    {"commercial.export/stock", "commercial.export",
     R"({"report":"stock","warehouse_id":"warehouse-001","path":"OUT/commercial.csv"})", "commercial.csv",
     Bare::stock_report_csv, 3, 2},
    // Nearly three months of movements: just under the 100,000 rows an export may hold.
    {"commercial.export/movements", "commercial.export",
     R"({"report":"movements","from":"2025-01-01","to":"2025-03-30","path":"OUT/ledger.csv"})", "ledger.csv",
     Bare::ledger_csv, 3, 2},
    {"products.export", "products.export", R"({"path":"OUT/products.csv"})", "products.csv", Bare::catalog_csv, 3, 2},
    {"reports.export", "reports.export", R"({"path":"OUT/stock.csv"})", "stock.csv", Bare::stock_csv, 3, 2},
    {"reports.csv", "reports.csv", "{}", "", Bare::stock_csv, 3, 2},
    {"reports.stock", "reports.stock", "{}", "", Bare::stock_rows, 2, 1.5},
    {"stock.movements", "stock.movements", "{}", "", Bare::movement_rows, 2, 0},
};

// ---------------------------------------------------------------------------
// The child process

double seconds_since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

long status_bytes(const char* field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.starts_with(field)) return std::stol(line.substr(std::strlen(field))) * 1024;
  }
  return -1;
}

void reset_peak_memory() {
  std::ofstream("/proc/self/clear_refs") << "5";
}

depot::database::Connection open_as_the_application(const fs::path& database) {
  auto connection = depot::database::Connection::open(database.string(), SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX);
  if (!connection || !connection->distrust_schema() || !connection->set_busy_timeout(5000) ||
      !connection->exec("PRAGMA foreign_keys=ON; PRAGMA synchronous=FULL; PRAGMA journal_mode=WAL;"))
    throw std::runtime_error("cannot open " + database.string());
  return std::move(*connection);
}

std::string with_folder(std::string text, const fs::path& out) {
  for (std::size_t at; (at = text.find("OUT")) != std::string::npos;) text.replace(at, 3, out.string());
  return text;
}

// The operation as the request command runs it; its reply goes nowhere.
std::string run_engine(const fs::path& database, const fs::path& data_dir, const fs::path& out, const Case& c) {
  depot::AppState state;
  state.data_dir = data_dir;
  state.connection = open_as_the_application(database);
  state.sessions[kToken] = depot::Session{depot::bench::kGeneratedOperatorId, state.now(), state.now()};
  const Json args = Json::parse(with_folder(c.args, out));
  reset_peak_memory();
  const long start_bytes = status_bytes("VmRSS:");
  const auto start = std::chrono::steady_clock::now();
  auto reply = depot::dispatch_operation_text(state, kToken, c.operation, args);
  const double seconds = seconds_since(start);
  if (!reply) throw std::runtime_error(std::string(c.operation) + ": " + reply.error());
  std::ostringstream line;
  line << seconds << ' ' << status_bytes("VmHWM:") << ' ' << start_bytes << ' ' << reply->size();
  return line.str();
}

// A file written whole, then flushed to the disk, as the exports write theirs.
void write_file(const fs::path& path, std::string_view bytes) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0) throw std::runtime_error("cannot create " + path.string());
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written <= 0) throw std::runtime_error("write failed");
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  ::fsync(fd);
  ::close(fd);
}

// The bare program's CSV cells: quoted, quotes doubled, formula-looking text
// defused (the generated names need no more than ASCII blanks skipped).
class BareCsv {
 public:
  void text(sqlite3_stmt* row, int column, bool look_past_blanks) {
    const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(row, column));
    const std::string_view text(bytes != nullptr ? bytes : "", static_cast<std::size_t>(sqlite3_column_bytes(row, column)));
    std::size_t first = 0;
    while (look_past_blanks && first < text.size() && (text[first] == ' ' || text[first] == '\t')) ++first;
    const char lead = first < text.size() ? text[first] : '\0';
    const bool formula = lead == '=' || lead == '+' || lead == '-' || lead == '@' ||
                         (!look_past_blanks && (lead == '\t' || lead == '\r'));
    open_cell();
    if (formula) csv_ += '\'';
    for (char c : text) {
      csv_ += c;
      if (c == '"') csv_ += '"';
    }
    csv_ += '"';
  }
  void fixed(std::int64_t value, int decimals) {
    char buffer[48];
    const std::int64_t scale = decimals == 3 ? 1000 : 100;
    const std::uint64_t magnitude = value < 0 ? -static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
    std::snprintf(buffer, sizeof buffer, "%s%llu.%0*llu", value < 0 ? "-" : "",
                  static_cast<unsigned long long>(magnitude / scale), decimals,
                  static_cast<unsigned long long>(magnitude % scale));
    plain(buffer);
  }
  void integer(std::int64_t value) { plain(std::to_string(value)); }
  void plain(std::string_view text) {
    open_cell();
    csv_ += text;
    csv_ += '"';
  }
  void header(std::string_view line) { csv_ += line; }
  void end_line() {
    csv_ += "\r\n";
    first_ = true;
  }
  const std::string& bytes() const { return csv_; }

 private:
  void open_cell() {
    if (!first_) csv_ += ';';
    first_ = false;
    csv_ += '"';
  }
  std::string csv_;
  bool first_ = true;
};

sqlite3_stmt* prepare(sqlite3* db, const std::string& sql) {
  sqlite3_stmt* statement = nullptr;
  if (sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr) != SQLITE_OK)
    throw std::runtime_error(std::string("prepare: ") + sqlite3_errmsg(db));
  return statement;
}

// Steps through every row, handing each to `on_row`.
void each_row(sqlite3* db, const std::string& sql, const std::function<void(sqlite3_stmt*)>& on_row,
              std::initializer_list<const char*> bound_texts = {}) {
  sqlite3_stmt* statement = prepare(db, sql);
  int index = 0;
  for (const char* text : bound_texts) sqlite3_bind_text(statement, ++index, text, -1, SQLITE_STATIC);
  int rc;
  while ((rc = sqlite3_step(statement)) == SQLITE_ROW) on_row(statement);
  sqlite3_finalize(statement);
  if (rc != SQLITE_DONE) throw std::runtime_error(std::string("step: ") + sqlite3_errmsg(db));
}

const char* const kReportHeader =
    "\"Référence\";\"Produit\";\"Catégorie\";\"Unité\";\"Dépôt\";\"Quantité\";\"Prix d'achat\";\"Valeur (MAD)\";"
    "\"Stock minimum\";\"Seuil de réapprovisionnement\";\"Alerte\"\r\n";
const char* const kCatalogHeader =
    "\"SKU\";\"Code-barres\";\"Produit\";\"Catégorie\";\"Unité\";\"Prix d'achat\";\"Prix de vente\";"
    "\"Stock minimum\";\"Seuil de réapprovisionnement\";\"Actif\";\"Notes\"\r\n";

void bare_stock_report(sqlite3* db, BareCsv& csv) {
  csv.header(kReportHeader);
  each_row(
      db,
      "SELECT p.sku,p.name,c.name,u.name,w.name,COALESCE(b.quantity,0) AS q,p.purchase_price,p.minimum_stock,"
      "p.reorder_threshold,CASE WHEN COALESCE(b.quantity,0)=0 THEN 'out' "
      "WHEN COALESCE(b.quantity,0)<p.minimum_stock THEN 'minimum' "
      "WHEN COALESCE(b.quantity,0)<=p.reorder_threshold THEN 'reorder' ELSE 'ok' END "
      "FROM products p JOIN units u ON u.id=p.unit_id LEFT JOIN categories c ON c.id=p.category_id "
      "CROSS JOIN warehouses w LEFT JOIN balances b ON b.product_id=p.id AND b.warehouse_id=w.id "
      "WHERE p.active=1 AND w.active=1 AND w.id=?1 ORDER BY p.name,w.name,p.id,w.id",
      [&](sqlite3_stmt* row) {
        for (int column : {0, 1, 2, 3, 4}) csv.text(row, column, true);
        const std::int64_t quantity = sqlite3_column_int64(row, 5), price = sqlite3_column_int64(row, 6);
        csv.fixed(quantity, 3);
        csv.fixed(price, 2);
        csv.fixed((quantity * price + 500) / 1000, 2);
        csv.fixed(sqlite3_column_int64(row, 7), 3);
        csv.fixed(sqlite3_column_int64(row, 8), 3);
        csv.text(row, 9, true);
        csv.end_line();
      },
      {"warehouse-001"});
}

const char* const kLedgerHeader =
    "\"Date\";\"Référence\";\"SKU\";\"Produit\";\"Dépôt\";\"Unité\";\"Type\";\"Quantité\";\"Solde\";"
    "\"Opérateur\";\"Notes\"\r\n";

void bare_ledger(sqlite3* db, BareCsv& csv) {
  csv.header(kLedgerHeader);
  each_row(
      db,
      "SELECT d.date,d.reference,p.sku,p.name,w.name,un.name,m.kind,m.quantity,m.after_quantity,u.name,d.notes "
      "FROM movements m JOIN documents d ON d.id=m.document_id JOIN products p ON p.id=m.product_id "
      "JOIN units un ON un.id=p.unit_id JOIN warehouses w ON w.id=m.warehouse_id JOIN users u ON u.id=d.operator_id "
      "WHERE d.date>=?1 AND d.date<=?2 ORDER BY m.rowid DESC",
      [&](sqlite3_stmt* row) {
        for (int column : {0, 1, 2, 3, 4, 5, 6}) csv.text(row, column, true);
        csv.fixed(sqlite3_column_int64(row, 7), 3);
        csv.fixed(sqlite3_column_int64(row, 8), 3);
        csv.text(row, 9, true);
        csv.text(row, 10, true);
        csv.end_line();
      },
      {"2025-01-01", "2025-03-30"});
}

void bare_catalog(sqlite3* db, BareCsv& csv) {
  csv.header(kCatalogHeader);
  each_row(db,
           "SELECT p.sku,p.barcode,p.name,c.name,un.code,p.purchase_price,p.sale_price,p.minimum_stock,"
           "p.reorder_threshold,p.active,p.notes FROM products p LEFT JOIN categories c ON c.id=p.category_id "
           "JOIN units un ON un.id=p.unit_id ORDER BY p.name",
           [&](sqlite3_stmt* row) {
             for (int column : {0, 1, 2, 3, 4}) csv.text(row, column, true);
             csv.fixed(sqlite3_column_int64(row, 5), 2);
             csv.fixed(sqlite3_column_int64(row, 6), 2);
             csv.fixed(sqlite3_column_int64(row, 7), 3);
             csv.fixed(sqlite3_column_int64(row, 8), 3);
             csv.integer(sqlite3_column_int64(row, 9));
             csv.text(row, 10, true);
             csv.end_line();
           });
}

void bare_stock_csv(sqlite3* db, BareCsv& csv) {
  csv.header("SKU;Produit;Dépôt;Quantité;Coût unitaire (centimes MAD)\r\n");
  each_row(db, depot::stock_rows_sql(), [&](sqlite3_stmt* row) {
    csv.text(row, 1, false);   // sku
    csv.text(row, 3, false);   // name
    csv.text(row, 12, false);  // warehouse
    csv.fixed(sqlite3_column_int64(row, 13), 3);
    csv.integer(sqlite3_column_int64(row, 7));
    csv.end_line();
  });
}

// Reads every column of every row, as a caller of the plain SELECT would.
std::size_t read_every_column(sqlite3* db, const std::string& sql) {
  std::size_t bytes = 0;
  each_row(db, sql, [&](sqlite3_stmt* row) {
    for (int column = 0; column < sqlite3_column_count(row); ++column) {
      if (sqlite3_column_type(row, column) == SQLITE_TEXT) {
        benchmark::DoNotOptimize(sqlite3_column_text(row, column));
        bytes += static_cast<std::size_t>(sqlite3_column_bytes(row, column));
      } else {
        bytes += static_cast<std::size_t>(sqlite3_column_int64(row, column) & 1);
      }
    }
  });
  return bytes;
}

std::string run_bare(const fs::path& database, const fs::path& out, Bare bare) {
  depot::database::Connection connection = open_as_the_application(database);
  reset_peak_memory();
  const long start_bytes = status_bytes("VmRSS:");
  const auto start = std::chrono::steady_clock::now();
  std::size_t made = 0;
  if (bare == Bare::stock_rows || bare == Bare::movement_rows) {
    made = read_every_column(connection.handle(),
                             bare == Bare::stock_rows ? depot::stock_rows_sql() : depot::movement_rows_sql());
  } else {
    BareCsv csv;
    if (bare == Bare::stock_report_csv) bare_stock_report(connection.handle(), csv);
    if (bare == Bare::catalog_csv) bare_catalog(connection.handle(), csv);
    if (bare == Bare::stock_csv) bare_stock_csv(connection.handle(), csv);
    if (bare == Bare::ledger_csv) bare_ledger(connection.handle(), csv);
    write_file(out / "bare.csv", csv.bytes());
    made = csv.bytes().size();
  }
  const double seconds = seconds_since(start);
  std::ostringstream line;
  line << seconds << ' ' << status_bytes("VmHWM:") << ' ' << start_bytes << ' ' << made;
  return line.str();
}

// --measure DATABASE DATA_DIR OUT (engine N | bare N)
int child_main(char** argv) {
  try {
    const fs::path database = argv[2], data_dir = argv[3], out = argv[4];
    const std::string kind = argv[5];
    const int index = std::stoi(argv[6]);
    const std::string line = kind == "engine" ? run_engine(database, data_dir, out, kCases[index])
                                              : run_bare(database, out, static_cast<Bare>(index));
    std::printf("%s\n", line.c_str());
    return 0;
  } catch (const std::exception& error) {
    std::fprintf(stderr, "%s\n", error.what());
    return 1;
  }
}

// ---------------------------------------------------------------------------
// The parent

struct Measured {
  double seconds = 0;
  double peak_bytes = 0;
  double start_bytes = 0;
  double made_bytes = 0;
};

Measured measure(const fs::path& database, const fs::path& data_dir, const fs::path& out, const std::string& kind,
                 int index) {
  int pipe_fds[2];
  if (::pipe(pipe_fds) != 0) throw std::runtime_error("pipe");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, pipe_fds[0]);
  const std::string self = fs::read_symlink("/proc/self/exe").string();
  const std::string index_text = std::to_string(index);
  std::vector<std::string> words{self, "--measure", database.string(), data_dir.string(), out.string(), kind, index_text};
  std::vector<char*> child_argv;
  for (auto& word : words) child_argv.push_back(word.data());
  child_argv.push_back(nullptr);
  pid_t pid;
  const int spawned = posix_spawn(&pid, self.c_str(), &actions, nullptr, child_argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(pipe_fds[1]);
  std::string text;
  char buffer[256];
  for (ssize_t n; (n = ::read(pipe_fds[0], buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<std::size_t>(n));
  ::close(pipe_fds[0]);
  int status = 0;
  if (spawned != 0 || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
    throw std::runtime_error(kind + " " + index_text + " failed");
  Measured measured;
  std::istringstream(text) >> measured.seconds >> measured.peak_bytes >> measured.start_bytes >> measured.made_bytes;
  return measured;
}

bool same_file(const fs::path& a, const fs::path& b) {
  std::ifstream left(a, std::ios::binary), right(b, std::ios::binary);
  std::vector<char> x(1 << 20), y(1 << 20);
  while (left && right) {
    left.read(x.data(), static_cast<std::streamsize>(x.size()));
    right.read(y.data(), static_cast<std::streamsize>(y.size()));
    if (left.gcount() != right.gcount() || !std::equal(x.begin(), x.begin() + left.gcount(), y.begin())) return false;
  }
  return left.eof() && right.eof();
}

// A copy of the generated file in a data folder of its own (the exports add
// audit rows), and a folder outside it for the files.
struct Workspace {
  fs::path root, data_dir, database;
  Workspace() {
    const auto& source = depot::bench::shared_generated_database(kLarge);
    std::string pattern = (fs::temp_directory_path() / "depot-output-bench-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp");
    root = pattern;
    data_dir = root / "data";
    fs::create_directories(data_dir);
    database = data_dir / "stock.db";
    depot::bench::copy_database(source, database);
  }
  ~Workspace() {
    std::error_code ignored;
    fs::remove_all(root, ignored);
  }
  // An empty output folder of that name for one run.
  fs::path fresh_out(const char* name) {
    const fs::path out = root / name;
    fs::remove_all(out);
    fs::create_directories(out);
    return out;
  }
};

Workspace& workspace() {
  static Workspace shared;
  return shared;
}

void BM_Output(benchmark::State& bench, int index) {
  const Case& c = kCases[index];
  Workspace& space = workspace();
  Measured engine, bare;
  double best_engine = 1e300, best_bare = 1e300;
  for (auto _ : bench) {
    for (int run = 0; run < 2; ++run) {
      const fs::path bare_out = space.fresh_out("bare");
      const fs::path engine_out = space.fresh_out("engine");
      bare = measure(space.database, space.data_dir, bare_out, "bare", static_cast<int>(c.bare));
      best_bare = std::min(best_bare, bare.seconds);
      engine = measure(space.database, space.data_dir, engine_out, "engine", index);
      best_engine = std::min(best_engine, engine.seconds);
      if (*c.file != '\0' && !same_file(engine_out / c.file, bare_out / "bare.csv")) {
        bench.SkipWithError("the exported file differs from the bare program's");
        return;
      }
    }
    bench.SetIterationTime(best_engine);
  }
  const bool is_csv = c.bare != Bare::stock_rows && c.bare != Bare::movement_rows;
  const double out_bytes = is_csv ? bare.made_bytes : engine.made_bytes;
  bench.counters["engine_s"] = best_engine;
  bench.counters["bare_s"] = best_bare;
  bench.counters["time_ratio"] = best_engine / best_bare;
  bench.counters["time_limit"] = c.time_limit;
  bench.counters["out_MiB"] = out_bytes / kMiB;
  bench.counters["start_MiB"] = engine.start_bytes / kMiB;
  bench.counters["peak_MiB"] = engine.peak_bytes / kMiB;
  bench.counters["peak_limit_MiB"] = (c.memory_factor * out_bytes) / kMiB + 32;
  bench.counters["bare_peak_MiB"] = bare.peak_bytes / kMiB;
}

void register_cases() {
  for (int i = 0; i < static_cast<int>(std::size(kCases)); ++i) {
    benchmark::RegisterBenchmark((std::string("BM_Output/") + kCases[i].name).c_str(), BM_Output, i)
        ->Iterations(1)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 7 && std::strcmp(argv[1], "--measure") == 0) return child_main(argv);
  register_cases();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
