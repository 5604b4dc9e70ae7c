// Peak memory and time of the whole listings and the CSV exports on the
// generated database (100,000 products x 10 warehouses: 1,000,000 stock rows,
// and 100,000 or 1,000,000 movements), each beside a bare program that runs
// the same SELECT and writes the same bytes.
//
// Every case has a process of its own for the engine: this program started
// again with --serve-engine, which starts up as the program does (the
// database opened with its start-up check) and then runs the case when asked,
// through the request command, as the window's requests run. Every run of the
// bare program is a fresh process (--bare). Both reset their peak resident
// size (/proc/self/clear_refs) before the work and report the whole process's
// peak (VmHWM) after it. Bare and engine take turns, three rounds.
//
// Counters per case: time_* (seconds, medians; time_limit when bounded),
// peak_engine and peak_plain (MiB, the highest of the rounds), peak_limit
// (80 MiB at rest + factor x out + 32 MiB), out (MiB: the CSV, or the reply
// of a listing) and rest (MiB: the engine's process once started). The
// exported files are compared with the bare program's, byte for byte.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/stock_listing_query.hpp"
#include "lib/request_command.hpp"
#include "lib/shared_state.hpp"
#include "lib/startup.hpp"
#include "support/child_process.hpp"
#include "support/database_generator.hpp"
#include "support/side_by_side.hpp"

namespace {

namespace fs = std::filesystem;
using depot::Json;

constexpr double kMiB = 1024.0 * 1024.0;
constexpr double kRestingMiB = 80;  // the most the process may hold once started
constexpr const char* kToken = "bench-token";

// ---------------------------------------------------------------------------
// What is measured

enum class Bare { stock_report_csv, catalog_csv, stock_csv, stock_rows, movement_rows, ledger_csv };

struct Case {
  const char* name;
  const char* operation;
  const char* args;      // JSON; OUT stands for the output folder, WAREHOUSE for the first warehouse's id
  const char* file;      // the exported file in OUT, or ""
  Bare bare;
  double memory_factor;  // peak <= 80 MiB + factor x out + 32 MiB
  double time_limit;     // engine <= limit x bare; 0: not bounded
};

const Case kCases[] = {
    {"commercial.export/stock", "commercial.export",
     R"({"report":"stock","warehouse_id":"WAREHOUSE","path":"OUT/commercial.csv"})", "commercial.csv",
     Bare::stock_report_csv, 3, 1.5},
    // Nearly three months of movements: just under the 100,000 rows an export
    // may hold in the larger file.
    {"commercial.export/movements", "commercial.export",
     R"({"report":"movements","from":"2025-01-01","to":"2025-03-30","path":"OUT/ledger.csv"})", "ledger.csv",
     Bare::ledger_csv, 3, 1.5},
    {"products.export", "products.export", R"({"path":"OUT/products.csv"})", "products.csv", Bare::catalog_csv, 3,
     1.5},
    {"reports.export", "reports.export", R"({"path":"OUT/stock.csv"})", "stock.csv", Bare::stock_csv, 3, 1.5},
    {"reports.csv", "reports.csv", "{}", "", Bare::stock_csv, 3, 1.5},
    {"reports.stock", "reports.stock", "{}", "", Bare::stock_rows, 2, 1.3},
    {"stock.movements", "stock.movements", "{}", "", Bare::movement_rows, 2, 0},
};

// ---------------------------------------------------------------------------
// The engine's process

depot::database::Connection open_as_the_application(const fs::path& database) {
  auto connection = depot::database::Connection::open(database.string(), SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX);
  if (!connection || !connection->distrust_schema() || !connection->set_busy_timeout(5000) ||
      !connection->exec("PRAGMA foreign_keys=ON; PRAGMA synchronous=FULL; PRAGMA journal_mode=WAL;"))
    throw std::runtime_error("cannot open " + database.string());
  return std::move(*connection);
}

std::string with_folder(std::string text, const fs::path& out) {
  for (std::size_t at; (at = text.find("OUT")) != std::string::npos;) text.replace(at, 3, out.string());
  const std::string warehouse = depot::bench::generated_warehouse_id(1);
  for (std::size_t at; (at = text.find("WAREHOUSE")) != std::string::npos;) text.replace(at, 9, warehouse);
  return text;
}

// Run as --serve-engine DATA_DIR: starts up, prints its resident size, then
// for each line "CASE OUT" runs that case as the window's request command
// does (its reply goes nowhere) and prints "seconds peak_bytes reply_bytes".
int serve_engine(const fs::path& data_dir) {
  auto opened = depot::open_app_state(data_dir);
  if (!opened) throw std::runtime_error("start-up: " + opened.error());
  (*opened)->sessions[kToken] = depot::Session{depot::bench::kGeneratedOperatorId, (*opened)->now(), (*opened)->now()};
  depot::SharedAppState shared(std::move(*opened));
  std::printf("%.0f\n", depot::bench::resident_bytes());
  std::fflush(stdout);
  int index = 0;
  std::string out;
  while (std::cin >> index >> out) {
    const Case& c = kCases[index];
    const std::string request = depot::dump_json(
        Json{{"token", kToken}, {"operation", c.operation}, {"args", Json::parse(with_folder(c.args, out))}});
    depot::bench::reset_peak_resident();
    depot::CommandReply reply;
    const double seconds = depot::bench::seconds_of([&] { reply = depot::handle_stock_request(shared, request); });
    if (!reply.ok) throw std::runtime_error(std::string(c.operation) + ": " + reply.body);
    std::printf("%.6f %.0f %zu\n", seconds, depot::bench::peak_resident_bytes(), reply.body.size());
    std::fflush(stdout);
  }
  return 0;
}

// ---------------------------------------------------------------------------
// The bare program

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
      {depot::bench::generated_warehouse_id(1).c_str()});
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

// Run as --bare DATABASE OUT KIND: prints "seconds peak_bytes made_bytes".
int run_bare(const fs::path& database, const fs::path& out, Bare bare) {
  depot::database::Connection connection = open_as_the_application(database);
  depot::bench::reset_peak_resident();
  std::size_t made = 0;
  const double seconds = depot::bench::seconds_of([&] {
    if (bare == Bare::stock_rows || bare == Bare::movement_rows) {
      made = read_every_column(connection.handle(),
                               bare == Bare::stock_rows ? depot::stock_rows_sql() : depot::movement_rows_sql());
      return;
    }
    BareCsv csv;
    if (bare == Bare::stock_report_csv) bare_stock_report(connection.handle(), csv);
    if (bare == Bare::catalog_csv) bare_catalog(connection.handle(), csv);
    if (bare == Bare::stock_csv) bare_stock_csv(connection.handle(), csv);
    if (bare == Bare::ledger_csv) bare_ledger(connection.handle(), csv);
    write_file(out / "bare.csv", csv.bytes());
    made = csv.bytes().size();
  });
  std::printf("%.6f %.0f %zu\n", seconds, depot::bench::peak_resident_bytes(), made);
  return 0;
}

// ---------------------------------------------------------------------------
// The parent

struct Run {
  double seconds = 0;
  double peak_bytes = 0;
  double made_bytes = 0;
};

Run parse_run(const std::string& line) {
  Run run;
  std::istringstream(line) >> run.seconds >> run.peak_bytes >> run.made_bytes;
  return run;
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

// A copy of the generated file of one size in a data folder of its own (the
// exports add audit rows), and a folder outside it for the files.
struct Workspace {
  fs::path root, data_dir, database;
  explicit Workspace(std::int64_t movements) {
    const auto& source = depot::bench::shared_generated_database(
        depot::bench::DatabaseShape{.products = 100000, .warehouses = 10, .movements = movements});
    std::string pattern = (fs::temp_directory_path() / "depot-output-bench-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp");
    root = pattern;
    data_dir = root / "data";
    fs::create_directories(data_dir);
    database = data_dir / depot::kDatabaseFileName;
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

// One copy at a time: the larger one is 700 MB.
Workspace& workspace(std::int64_t movements) {
  static std::unique_ptr<Workspace> current;
  static std::int64_t current_movements = 0;
  if (!current || current_movements != movements) {
    current.reset();
    current = std::make_unique<Workspace>(movements);
    current_movements = movements;
  }
  return *current;
}

void BM_Output(benchmark::State& bench, int index) {
  const Case& c = kCases[index];
  Workspace& space = workspace(bench.range(0));
  depot::bench::ChildProcess engine_process({"--serve-engine", space.data_dir.string()});
  const double resting_bytes = std::stod(engine_process.read_line());
  depot::bench::Figure seconds;
  double engine_peak = 0, bare_peak = 0, out_bytes = 0;
  for (auto _ : bench) {
    const fs::path bare_out = space.fresh_out("bare");
    const fs::path engine_out = space.fresh_out("engine");
    const Run bare = parse_run(depot::bench::output_of_child(
        {"--bare", space.database.string(), bare_out.string(), std::to_string(static_cast<int>(c.bare))}));
    const Run engine = parse_run(engine_process.ask(std::to_string(index) + " " + engine_out.string()));
    if (*c.file != '\0' && !same_file(engine_out / c.file, bare_out / "bare.csv")) {
      bench.SkipWithError("the exported file differs from the bare program's");
      return;
    }
    seconds.add(engine.seconds, bare.seconds);
    engine_peak = std::max(engine_peak, engine.peak_bytes);
    bare_peak = std::max(bare_peak, bare.peak_bytes);
    const bool is_csv = c.bare != Bare::stock_rows && c.bare != Bare::movement_rows;
    out_bytes = is_csv ? bare.made_bytes : engine.made_bytes;
    bench.SetIterationTime(engine.seconds);
  }
  engine_process.finish();
  seconds.report(bench, "time");
  if (c.time_limit > 0) bench.counters["time_limit"] = c.time_limit;
  bench.counters["out"] = out_bytes / kMiB;
  bench.counters["rest"] = resting_bytes / kMiB;
  bench.counters["peak_engine"] = engine_peak / kMiB;
  bench.counters["peak_plain"] = bare_peak / kMiB;
  bench.counters["peak_limit"] = kRestingMiB + c.memory_factor * out_bytes / kMiB + 32;
}

void register_cases() {
  for (const std::int64_t movements : {100000, 1000000}) {
    for (int i = 0; i < static_cast<int>(std::size(kCases)); ++i) {
      benchmark::RegisterBenchmark((std::string("BM_Output/") + kCases[i].name).c_str(), BM_Output, i)
          ->ArgName("movements")
          ->Arg(movements)
          ->Iterations(3)
          ->UseManualTime()
          ->Unit(benchmark::kSecond);
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  register_cases();
  return depot::bench::benchmark_main(
      argc, argv,
      {{"--serve-engine", 1, [](char** arguments) { return serve_engine(arguments[0]); }},
       {"--bare", 3, [](char** arguments) {
          return run_bare(arguments[0], arguments[1], static_cast<Bare>(std::stoi(arguments[2])));
        }}});
}
