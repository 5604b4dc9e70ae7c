// Postings per second through the dispatcher against bare SQLite transactions
// that insert the same rows (document, metadata, movements through the same
// triggers, audit entry) with the same durability (WAL, synchronous=FULL),
// each posting its own committed transaction. The ratio is the engine's
// overhead over what the disk allows.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>

#include "engine/dispatcher.hpp"
#include "engine/helpers.hpp"
#include "lib/startup.hpp"

namespace {

using depot::Json;

constexpr int kProducts = 50;

std::string product_id(int number) {
  std::string id = "P";
  id += std::to_string(number);
  return id;
}

// A fresh data folder with the schema, a signed-in administrator, one
// warehouse and kProducts products. Removed with the object.
struct PostingDatabase {
  std::filesystem::path data_dir;
  std::unique_ptr<depot::AppState> state;
  std::string token;

  PostingDatabase() {
    std::string pattern = (std::filesystem::temp_directory_path() / "depot-bench-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp");
    data_dir = pattern;
    auto opened = depot::open_app_state(data_dir);
    if (!opened) throw std::runtime_error(opened.error());
    state = std::move(*opened);
    expect(depot::dispatch_operation(*state, std::nullopt, "auth.setup",
                                     Json{{"username", "admin"}, {"name", "Admin"}, {"password", "bench password"}}));
    auto login = expect(depot::dispatch_operation(*state, std::nullopt, "auth.login",
                                                  Json{{"username", "admin"}, {"password", "bench password"}}));
    token = login["token"].get<std::string>();
    exec("INSERT INTO warehouses(id,name,code) VALUES('W1','Main','W1')");
    for (int i = 0; i < kProducts; ++i) {
      exec("INSERT INTO products(id,sku,name,unit_id) VALUES('" + product_id(i) + "','SKU" + std::to_string(i) +
           "','Product " + std::to_string(i) + "','piece')");
    }
  }
  ~PostingDatabase() {
    state.reset();
    std::error_code ignored;
    std::filesystem::remove_all(data_dir, ignored);
  }

  static Json expect(const depot::EngineResult& result) {
    if (!result) throw std::runtime_error(result.error());
    return *result;
  }
  void exec(const std::string& sql) {
    if (!state->connection.exec(sql)) throw std::runtime_error(sql);
  }
};

Json entry_of(int lines) {
  Json json_lines = Json::array();
  for (int i = 0; i < lines; ++i) json_lines.push_back({{"product_id", product_id(i)}, {"quantity", 1000}, {"unit_cost", 250}});
  return Json{{"kind", "entry"}, {"date", "2025-06-01"}, {"warehouse_id", "W1"}, {"reason", "receipt"},
              {"lines", std::move(json_lines)}};
}

void BM_PostThroughDispatcher(benchmark::State& bench) {
  PostingDatabase database;
  const int lines = static_cast<int>(bench.range(0));
  const Json entry = entry_of(lines);
  for (auto _ : bench) {
    auto reply = depot::dispatch_operation(*database.state, database.token, "stock.post", entry);
    if (!reply) bench.SkipWithError(reply.error().c_str());
  }
  bench.counters["postings_per_second"] = benchmark::Counter(static_cast<double>(bench.iterations()),
                                                             benchmark::Counter::kIsRate);
}

// The same rows (random UUID ids included, as they decide where the index
// entries land) written with prepared statements and nothing else: no
// checks, no numbering look-ups, no JSON.
class BareWriter {
 public:
  explicit BareWriter(sqlite3* db) : db_(db) {
    document_ = prepare(
        "INSERT INTO documents(id,reference,kind,reason,date,warehouse_id,operator_id) "
        "VALUES(?1,?2,'entry','receipt','2025-06-01','W1',(SELECT id FROM users LIMIT 1))");
    metadata_ = prepare("INSERT INTO document_metadata VALUES(?1,'')");
    movement_ = prepare(
        "INSERT INTO movements(id,document_id,product_id,warehouse_id,kind,quantity,before_quantity,after_quantity,"
        "unit_cost) VALUES(?1,?2,?3,'W1','entry',1000,?4,?5,250)");
    audit_ = prepare("INSERT INTO audit_logs(id,actor_id,action,entity_id) VALUES(?1,'admin','STOCK_ENTRY',?2)");
  }
  ~BareWriter() {
    for (auto* statement : {document_, metadata_, movement_, audit_}) sqlite3_finalize(statement);
  }

  void post(int lines, std::int64_t number) {
    const std::string document_id = random_id();
    run_sql("BEGIN IMMEDIATE");
    bind_text(document_, 1, document_id);
    bind_text(document_, 2, "BARE-" + std::to_string(number));
    step(document_);
    bind_text(metadata_, 1, document_id);
    step(metadata_);
    const std::int64_t before = number * 1000;
    for (int i = 0; i < lines; ++i) {
      bind_text(movement_, 1, random_id());
      bind_text(movement_, 2, document_id);
      bind_text(movement_, 3, product_id(i));
      sqlite3_bind_int64(movement_, 4, before);
      sqlite3_bind_int64(movement_, 5, before + 1000);
      step(movement_);
    }
    bind_text(audit_, 1, random_id());
    bind_text(audit_, 2, document_id);
    step(audit_);
    run_sql("COMMIT");
  }

 private:
  static std::string random_id() {
    auto id = depot::new_id();
    if (!id) throw std::runtime_error(id.error());
    return *id;
  }
  sqlite3_stmt* prepare(const char* sql) {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db_, sql, -1, &statement, nullptr) != SQLITE_OK) throw std::runtime_error(sqlite3_errmsg(db_));
    return statement;
  }
  static void bind_text(sqlite3_stmt* statement, int index, const std::string& text) {
    sqlite3_bind_text(statement, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
  }
  void step(sqlite3_stmt* statement) {
    if (sqlite3_step(statement) != SQLITE_DONE) throw std::runtime_error(sqlite3_errmsg(db_));
    sqlite3_reset(statement);
  }
  void run_sql(const char* sql) {
    if (sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) != SQLITE_OK) throw std::runtime_error(sqlite3_errmsg(db_));
  }

  sqlite3* db_;
  sqlite3_stmt* document_ = nullptr;
  sqlite3_stmt* metadata_ = nullptr;
  sqlite3_stmt* movement_ = nullptr;
  sqlite3_stmt* audit_ = nullptr;
};

void BM_BareSqliteTransaction(benchmark::State& bench) {
  PostingDatabase database;
  const int lines = static_cast<int>(bench.range(0));
  BareWriter writer(database.state->connection.handle());
  std::int64_t number = 0;
  for (auto _ : bench) writer.post(lines, number++);
  bench.counters["postings_per_second"] = benchmark::Counter(static_cast<double>(bench.iterations()),
                                                             benchmark::Counter::kIsRate);
}

BENCHMARK(BM_PostThroughDispatcher)->Arg(1)->Arg(50)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_BareSqliteTransaction)->Arg(1)->Arg(50)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
