// Stock postings as the window sends them (stock_request lines through a
// pipe, each with a fresh request id), beside a bare writer that reads the
// same lines through the same kind of pipe and runs the same statements with
// prepared statements and nothing else: no session, no checks beyond what
// the statements need, no layers. Both are processes of their own (this
// program started again) on their own copy of the generated database of
// 100,000 products and 100,000 or 1,000,000 movements, with the same
// durability (WAL, synchronous=FULL); each posting is its own committed
// transaction.
//
// Documents go one by one to the bare writer, then to the engine, round after
// round; a figure is the time of all a round's documents. Counters per
// document size (lines): time_* (seconds per round), and postings_engine,
// postings_plain and postings_ratio, postings per second (goal: the engine at
// least 0.9 of the bare writer).
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/helpers.hpp"
#include "engine/sha256_hex.hpp"
#include "lib/request_command.hpp"
#include "lib/shared_state.hpp"
#include "lib/startup.hpp"
#include "support/child_process.hpp"
#include "support/database_generator.hpp"
#include "support/side_by_side.hpp"

namespace {

using depot::Json;
namespace fs = std::filesystem;

constexpr const char* kToken = "bench-token";
constexpr std::int64_t kProducts = 100000;

// The document the operation form sends: an entry of `lines` distinct
// active products into the first warehouse, with a fresh request id.
std::string posting_request(int lines, std::int64_t number) {
  Json json_lines = Json::array();
  std::set<std::int64_t> chosen;
  for (int i = 0; i < lines; ++i) {
    std::int64_t product = 1 + (number * 7919 + i * 104729) % kProducts;
    while (depot::bench::generated_product_archived(product) || !chosen.insert(product).second)
      product = product % kProducts + 1;
    json_lines.push_back(
        {{"product_id", depot::bench::generated_product_id(product)}, {"quantity", 1000}, {"unit_cost", 250}});
  }
  auto request_id = depot::new_id();
  if (!request_id) throw std::runtime_error(request_id.error());
  const Json args{{"kind", "entry"},
                  {"date", "2026-06-01"},
                  {"warehouse_id", depot::bench::generated_warehouse_id(1)},
                  {"reason", "Réception fournisseur"},
                  {"reference", ""},
                  {"request_id", *request_id},
                  {"lines", std::move(json_lines)}};
  return depot::dump_json(Json{{"token", kToken}, {"operation", "stock.post"}, {"args", args}});
}

// ---------------------------------------------------------------------------
// The engine: --serve-engine DATA_DIR. Starts up as the program does, then
// answers each line as the window's request command does.

int serve_engine(const fs::path& data_dir) {
  auto opened = depot::open_app_state(data_dir);
  if (!opened) throw std::runtime_error("start-up: " + opened.error());
  (*opened)->sessions[kToken] = depot::Session{depot::bench::kGeneratedOperatorId, (*opened)->now(), (*opened)->now()};
  depot::SharedAppState shared(std::move(*opened));
  std::printf("ready\n");
  std::fflush(stdout);
  for (std::string line; std::getline(std::cin, line);) {
    const depot::CommandReply reply = depot::handle_stock_request(shared, line);
    if (!reply.ok) throw std::runtime_error("stock.post: " + reply.body);
    std::printf("{\"ok\":%s}\n", reply.body.c_str());
    std::fflush(stdout);
  }
  return 0;
}

// ---------------------------------------------------------------------------
// The bare writer: --serve-bare DATABASE.

class BareWriter {
 public:
  explicit BareWriter(sqlite3* db) : db_(db) {
    find_request_ = prepare("SELECT document_id,fingerprint FROM document_requests WHERE request_id=?1");
    add_counter_ = prepare("INSERT INTO document_sequences VALUES(?1,?2,1) ON CONFLICT DO NOTHING");
    read_counter_ = prepare("SELECT next FROM document_sequences WHERE prefix=?1 AND year=?2");
    step_counter_ = prepare("UPDATE document_sequences SET next=next+1 WHERE prefix=?1 AND year=?2");
    reference_taken_ = prepare(
        "SELECT EXISTS(SELECT 1 FROM documents WHERE reference=?1) OR "
        "EXISTS(SELECT 1 FROM inventories WHERE reference=?1)");
    active_warehouse_ = prepare("SELECT EXISTS(SELECT 1 FROM warehouses WHERE id=?1 AND active=1)");
    document_ = prepare(
        "INSERT INTO documents(id,reference,kind,reason,date,warehouse_id,destination_id,supplier_id,client_id,"
        "notes,operator_id) VALUES(?1,?2,?3,?4,?5,?6,NULL,NULL,NULL,'',?7)");
    metadata_ = prepare("INSERT INTO document_metadata VALUES(?1,'')");
    request_ = prepare("INSERT INTO document_requests VALUES(?1,?2,?3)");
    active_product_ = prepare("SELECT EXISTS(SELECT 1 FROM products WHERE id=?1 AND active=1)");
    balance_ = prepare("SELECT quantity FROM balances WHERE product_id=?1 AND warehouse_id=?2");
    movement_ = prepare(
        "INSERT INTO movements(id,document_id,product_id,warehouse_id,kind,quantity,before_quantity,after_quantity,"
        "unit_cost) VALUES(?1,?2,?3,?4,?5,?6,?7,?8,?9)");
    audit_ = prepare("INSERT INTO audit_logs(id,actor_id,action,entity_id) VALUES(?1,?2,'STOCK_ENTRY',?3)");
  }
  ~BareWriter() {
    for (auto* statement : {find_request_, add_counter_, read_counter_, step_counter_, reference_taken_,
                            active_warehouse_, document_, metadata_, request_, active_product_, balance_,
                            movement_, audit_})
      sqlite3_finalize(statement);
  }

  // Posts the entry of a stock_request line; answers its reply line.
  std::string post(const std::string& line) {
    const Json request = Json::parse(line);
    const Json& args = request.at("args");
    const std::string request_id = args.at("request_id");
    const std::string warehouse = args.at("warehouse_id");
    const std::string date = args.at("date");
    const std::string fingerprint = value_or_throw(depot::sha256_hex(args.dump()));
    exec("BEGIN IMMEDIATE");
    if (first_integer(find_request_, {request_id})) throw std::runtime_error("request id used twice");
    const std::string reference = next_reference(date.substr(0, 4));
    if (first_integer(active_warehouse_, {warehouse}) != 1) throw std::runtime_error("inactive warehouse");
    const std::string document_id = value_or_throw(depot::new_id());
    run(document_, {document_id, reference, "entry", args.at("reason"), date, warehouse,
                    depot::bench::kGeneratedOperatorId});
    run(metadata_, {document_id});
    run(request_, {request_id, document_id, fingerprint});
    for (const Json& entry : args.at("lines")) {
      const std::string product = entry.at("product_id");
      if (first_integer(active_product_, {product}) != 1) throw std::runtime_error("inactive product");
      const std::int64_t before = first_integer(balance_, {product, warehouse}).value_or(0);
      const std::int64_t quantity = entry.at("quantity");
      bind(movement_, {value_or_throw(depot::new_id()), document_id, product, warehouse, "entry"});
      sqlite3_bind_int64(movement_, 6, quantity);
      sqlite3_bind_int64(movement_, 7, before);
      sqlite3_bind_int64(movement_, 8, before + quantity);
      sqlite3_bind_int64(movement_, 9, entry.at("unit_cost").get<std::int64_t>());
      step_to_end(movement_);
    }
    run(audit_, {value_or_throw(depot::new_id()), depot::bench::kGeneratedOperatorId, document_id});
    exec("COMMIT");
    return depot::dump_json(Json{{"ok", {{"id", document_id}, {"reference", reference}}}});
  }

 private:
  template <class T>
  static T value_or_throw(depot::Result<T> result) {
    if (!result) throw std::runtime_error(result.error());
    return std::move(*result);
  }
  sqlite3_stmt* prepare(const char* sql) {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db_, sql, -1, &statement, nullptr) != SQLITE_OK) throw std::runtime_error(sqlite3_errmsg(db_));
    return statement;
  }
  static void bind(sqlite3_stmt* statement, std::initializer_list<std::string> texts) {
    int index = 0;
    for (const auto& text : texts)
      sqlite3_bind_text(statement, ++index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
  }
  // Every statement is reset once stepped: one left active would keep a read
  // transaction open, and the write-ahead log could then never be
  // checkpointed.
  void step_to_end(sqlite3_stmt* statement) {
    const int rc = sqlite3_step(statement);
    sqlite3_reset(statement);
    if (rc != SQLITE_DONE) throw std::runtime_error(sqlite3_errmsg(db_));
  }
  void run(sqlite3_stmt* statement, std::initializer_list<std::string> texts) {
    bind(statement, texts);
    step_to_end(statement);
  }
  // The first column of the first row, if there is a row.
  std::optional<std::int64_t> first_integer(sqlite3_stmt* statement, std::initializer_list<std::string> texts) {
    bind(statement, texts);
    const int rc = sqlite3_step(statement);
    std::optional<std::int64_t> value;
    if (rc == SQLITE_ROW) value = sqlite3_column_int64(statement, 0);
    sqlite3_reset(statement);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) throw std::runtime_error(sqlite3_errmsg(db_));
    return value;
  }
  void exec(const char* sql) {
    if (sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) != SQLITE_OK) throw std::runtime_error(sqlite3_errmsg(db_));
  }
  // ENT-<year>-<number>: the year's counter, moved past every number tried.
  std::string next_reference(const std::string& year) {
    run(add_counter_, {"ENT", year});
    for (;;) {
      const auto number = first_integer(read_counter_, {"ENT", year});
      if (!number) throw std::runtime_error("no counter");
      run(step_counter_, {"ENT", year});
      char reference[64];
      std::snprintf(reference, sizeof reference, "ENT-%s-%06lld", year.c_str(), static_cast<long long>(*number));
      if (first_integer(reference_taken_, {reference}) == 0) return reference;
    }
  }

  sqlite3* db_;
  sqlite3_stmt *find_request_, *add_counter_, *read_counter_, *step_counter_, *reference_taken_, *active_warehouse_,
      *document_, *metadata_, *request_, *active_product_, *balance_, *movement_, *audit_;
};

int serve_bare(const fs::path& database) {
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(database.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK ||
      sqlite3_busy_timeout(db, 5000) != SQLITE_OK ||
      sqlite3_exec(db, "PRAGMA foreign_keys=ON; PRAGMA synchronous=FULL; PRAGMA journal_mode=WAL;", nullptr, nullptr,
                   nullptr) != SQLITE_OK)
    throw std::runtime_error("cannot open " + database.string());
  {
    BareWriter writer(db);
    std::printf("ready\n");
    std::fflush(stdout);
    for (std::string line; std::getline(std::cin, line);) {
      std::printf("%s\n", writer.post(line).c_str());
      std::fflush(stdout);
    }
  }
  sqlite3_close_v2(db);
  return 0;
}

// ---------------------------------------------------------------------------
// The parent

// Two copies of the generated file, one for each writer.
struct Copies {
  fs::path root;
  explicit Copies(std::int64_t movements) {
    const auto& source = depot::bench::shared_generated_database(
        depot::bench::DatabaseShape{.products = kProducts, .warehouses = 10, .movements = movements});
    std::string pattern = (fs::temp_directory_path() / "depot-posting-bench-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp");
    root = pattern;
    for (const char* name : {"engine", "bare"}) {
      fs::create_directories(root / name);
      depot::bench::copy_database(source, root / name / depot::kDatabaseFileName);
    }
  }
  ~Copies() {
    std::error_code ignored;
    fs::remove_all(root, ignored);
  }
};

void BM_Postings(benchmark::State& state) {
  const int lines = static_cast<int>(state.range(0));
  const std::int64_t documents = state.range(1);
  Copies copies(state.range(2));
  depot::bench::ChildProcess engine({"--serve-engine", (copies.root / "engine").string()});
  depot::bench::ChildProcess bare({"--serve-bare", (copies.root / "bare" / depot::kDatabaseFileName).string()});
  if (engine.read_line() != "ready" || bare.read_line() != "ready") throw std::runtime_error("not ready");
  auto post = [&](depot::bench::ChildProcess& writer, const std::string& request) {
    const std::string reply = writer.ask(request);
    if (!reply.starts_with("{\"ok\":")) throw std::runtime_error(reply);
  };
  std::int64_t number = 0;
  // A first round of each, not counted: the files and statements warm up.
  for (int i = 0; i < 10; ++i, ++number) {
    const std::string request = posting_request(lines, number);
    post(bare, request);
    post(engine, request);
  }
  depot::bench::Figure seconds, rate;
  for (auto _ : state) {
    double engine_seconds = 0, bare_seconds = 0;
    for (std::int64_t d = 0; d < documents; ++d, ++number) {
      const std::string request = posting_request(lines, number);
      bare_seconds += depot::bench::seconds_of([&] { post(bare, request); });
      engine_seconds += depot::bench::seconds_of([&] { post(engine, request); });
    }
    seconds.add(engine_seconds, bare_seconds);
    rate.add(static_cast<double>(documents) / engine_seconds, static_cast<double>(documents) / bare_seconds);
    state.SetIterationTime(engine_seconds);
  }
  engine.finish();
  bare.finish();
  seconds.report(state, "time");
  rate.report(state, "postings");
  state.counters["postings_limit"] = 0.9;  // the lowest ratio the goal allows
}

}  // namespace

// Lines per document, documents per round, and the generated file's movements.
BENCHMARK(BM_Postings)
    ->ArgNames({"lines", "documents", "movements"})
    ->ArgsProduct({{1}, {1000}, {100000, 1000000}})
    ->ArgsProduct({{10}, {500}, {100000, 1000000}})
    ->ArgsProduct({{500}, {30}, {100000, 1000000}})
    ->Iterations(3)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);

int main(int argc, char** argv) {
  return depot::bench::benchmark_main(
      argc, argv,
      {{"--serve-engine", 1, [](char** arguments) { return serve_engine(arguments[0]); }},
       {"--serve-bare", 1, [](char** arguments) { return serve_bare(arguments[0]); }}});
}
