/*
 * Builds the benchmark databases. generate_database creates a schema-valid file through the
 * program's own opener, then fills it in one transaction with catalogue rows and a ledger of
 * documents and movements. All draws come from one mt19937_64 seeded by the shape. Products,
 * warehouses, categories, suppliers and clients get ids from numbered_id, which can be recomputed
 * from their number alone, while document, movement, request and audit ids are drawn from the
 * stream. shared_generated_database hands out one file per shape per process, either in a
 * temporary folder or, when DEPOTONE_BENCH_CACHE is set, in a cache folder reused across runs.
 */
#include "support/database_generator.hpp"

#include <sqlite3.h>
#include <stdlib.h>

#include <chrono>
#include <cstdlib>
#include <cstdio>
#include <algorithm>
#include <map>
#include <numeric>
#include <random>
#include <stdexcept>
#include <vector>

#include "database/open_database.hpp"
#include "database/sqlite.hpp"
#include "engine/password.hpp"

namespace depot::bench {

namespace {

using database::Connection;
using database::SqlValue;
using database::Statement;

// Turns a failed database call into std::runtime_error labelled with `what`, so any failed step
// stops the whole generation.
void check(const database::DbResult<void>& result, const char* what) {
  if (!result) throw std::runtime_error(std::string(what) + ": " + result.error().message);
}

// Prepared once and reused for many rows; a failure throws with the SQLite message.
Statement prepare(Connection& connection, const char* sql) {
  auto statement = connection.prepare(sql);
  if (!statement) throw std::runtime_error(std::string("prepare: ") + statement.error().message);
  return std::move(*statement);
}

// Binds all values, runs the statement, then resets it so the same prepared statement can take the
// next row.
void insert(Statement& statement, const std::vector<SqlValue>& values) {
  check(statement.bind_all(values), "bind");
  check(statement.run(), "insert");
  statement.reset();
}

// The prefix, a dash and the number zero-padded to `width` digits: numbered("SKU", 7, 42) gives
// "SKU-0000042". With an empty prefix the result starts with the dash, which callers strip with
// substr(1).
std::string numbered(const char* prefix, int width, std::int64_t number) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%s-%0*lld", prefix, width, static_cast<long long>(number));
  return buffer;
}

// Draws `a` in its own statement so the two draws reach uuid_from in a fixed order; inside one
// argument list their evaluation order would be unspecified.
std::string uuid_like(std::mt19937_64& random) {
  const std::uint64_t a = random();
  return uuid_from(a, random());
}

// 64 lower-case hex digits, the shape of a SHA-256 fingerprint.
std::string sha256_like(std::mt19937_64& random) {
  char buffer[72];
  std::snprintf(buffer, sizeof buffer, "%016llx%016llx%016llx%016llx", static_cast<unsigned long long>(random()),
                static_cast<unsigned long long>(random()), static_cast<unsigned long long>(random()),
                static_cast<unsigned long long>(random()));
  return buffer;
}

// The mixing step of splitmix64: numbered records get ids that look random
// but can be computed again from the number alone.
std::uint64_t mixed(std::uint64_t value) {
  value += 0x9e3779b97f4a7c15ULL;
  value = (value ^ (value >> 30)) * 0xbf58476d1ce4e5b9ULL;
  value = (value ^ (value >> 27)) * 0x94d049bb133111ebULL;
  return value ^ (value >> 31);
}

enum class Numbered : std::uint64_t { product = 1, warehouse, category, supplier, client, archived };

// The kind goes into the top byte and the number into the low bits, so keys of different kinds
// differ for numbers below 2^56. The two halves of the id come from mixing the key and its
// complement.
std::string numbered_id(Numbered kind, std::int64_t number) {
  const std::uint64_t key = (static_cast<std::uint64_t>(kind) << 56) ^ static_cast<std::uint64_t>(number);
  return uuid_from(mixed(key), mixed(~key));
}

// Offset from 2024-01-01 as YYYY-MM-DD through std::chrono calendar types, which handle month
// lengths and the leap year: offset 450 gives 2025-03-26.
std::string calendar_date(int days_after_2024_01_01) {
  using namespace std::chrono;
  const year_month_day day{sys_days{2024y / January / 1} + days{days_after_2024_01_01}};
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "%04d-%02u-%02u", static_cast<int>(day.year()),
                static_cast<unsigned>(day.month()), static_cast<unsigned>(day.day()));
  return buffer;
}

// The numbers 1..count in an order drawn from `random`.
std::vector<std::int64_t> shuffled_numbers(std::int64_t count, std::mt19937_64& random) {
  // std::shuffle takes its swaps from the shared stream, so the resulting order depends on every
  // draw made before it.
  std::vector<std::int64_t> numbers(static_cast<std::size_t>(count));
  std::iota(numbers.begin(), numbers.end(), 1);
  std::shuffle(numbers.begin(), numbers.end(), random);
  return numbers;
}

// Writes the operator, 20 categories, 50 suppliers, 50 clients, the warehouses and the products.
// It runs before the ledger because documents and movements refer to these rows, and it shares the
// ledger's stream, so any change in its draws moves every later document.
void insert_catalogue(Connection& connection, const DatabaseShape& shape, std::mt19937_64& random) {
  // The operator's stored hash is made with hash_password, so signing in with
  // kGeneratedOperatorPassword matches it.
  auto password_hash = hash_password(kGeneratedOperatorPassword);
  if (!password_hash) throw std::runtime_error("password hash: " + password_hash.error());
  auto user = prepare(connection, "INSERT INTO users(id,username,name,password_hash,role_id) VALUES(?1,?2,?3,?4,'admin')");
  insert(user, {std::string(kGeneratedOperatorId), std::string(kGeneratedOperatorUsername), std::string("Bench operator"),
                *password_hash});
  auto category = prepare(connection, "INSERT INTO categories(id,name) VALUES(?1,?2)");
  for (int i = 1; i <= 20; ++i) insert(category, {numbered_id(Numbered::category, i), numbered("Category", 3, i)});
  // Suppliers and clients share one layout, so one loop fills both tables. Both get names
  // Partner-001 to Partner-050 and ICE numbers padded to 15 digits.
  for (const auto& [table, kind] : {std::pair{"suppliers", Numbered::supplier}, {"clients", Numbered::client}}) {
    auto partner =
        prepare(connection, (std::string("INSERT INTO ") + table + "(id,name,ice) VALUES(?1,?2,?3)").c_str());
    for (int i = 1; i <= 50; ++i)
      insert(partner, {numbered_id(kind, i), numbered("Partner", 3, i), numbered("ICE", 15, i)});
  }
  auto warehouse = prepare(connection, "INSERT INTO warehouses(id,name,code) VALUES(?1,?2,?3)");
  for (std::int64_t i = 1; i <= shape.warehouses; ++i)
    insert(warehouse, {generated_warehouse_id(i), numbered("Warehouse", 3, i), numbered("W", 3, i)});
  auto product = prepare(connection,
                         "INSERT INTO products(id,sku,barcode,name,category_id,unit_id,purchase_price,sale_price,"
                         "minimum_stock,active) VALUES(?1,?2,?3,?4,?5,?6,?7,?8,?9,?10)");
  const char* units[] = {"piece", "kg", "l", "carton", "m"};
  // Names and SKUs in no relation to the order of the rows, as a catalogue
  // keyed in over the years: sorting by either is real work.
  const auto names = shuffled_numbers(shape.products, random);
  const auto skus = shuffled_numbers(shape.products, random);
  for (std::int64_t i = 1; i <= shape.products; ++i) {
    // The purchase price runs from 100 to 100099, and the sale price adds a quarter with integer
    // division: 1000 gives 1250, and 1003 gives 1253.
    const std::int64_t price = static_cast<std::int64_t>(random() % 100000) + 100;
    const auto index = static_cast<std::size_t>(i - 1);
    // Every fourth product has no barcode. The minimum stock is a multiple of 1000 from 0 to
    // 49000, and archived products are written inactive.
    insert(product,
           {generated_product_id(i), numbered("SKU", 7, skus[index]),
            i % 4 == 0 ? SqlValue(nullptr) : SqlValue(numbered("611", 10, i)), numbered("Product", 7, names[index]),
            numbered_id(Numbered::category, 1 + static_cast<std::int64_t>(random() % 20)), std::string(units[random() % 5]),
            price, price + price / 4, static_cast<std::int64_t>(random() % 50) * 1000,
            std::int64_t{generated_product_archived(i) ? 0 : 1}});
  }
}

// Documents of `movements_per_document` lines in one warehouse each, dated in
// increasing order; quantities follow balances kept here, exactly as the
// posting computes them.
void insert_ledger(Connection& connection, const DatabaseShape& shape, std::mt19937_64& random) {
  auto document = prepare(connection,
                          "INSERT INTO documents(id,reference,kind,reason,date,warehouse_id,supplier_id,client_id,"
                          "operator_id,created_at) VALUES(?1,?2,?3,?4,?5,?6,?7,?8,?9,?10)");
  auto metadata = prepare(connection, "INSERT INTO document_metadata(document_id,external_reference) VALUES(?1,?2)");
  auto request = prepare(connection, "INSERT INTO document_requests(request_id,document_id,fingerprint) VALUES(?1,?2,?3)");
  auto audit = prepare(connection,
                       "INSERT INTO audit_logs(id,actor_id,action,entity_id,details,created_at) VALUES(?1,?2,?3,?4,'{}',?5)");
  auto movement =
      prepare(connection,
              "INSERT INTO movements(id,document_id,product_id,warehouse_id,kind,quantity,"
              "before_quantity,after_quantity,unit_cost,created_at) VALUES(?1,?2,?3,?4,?5,?6,?7,?8,?9,?10)");
  // Running stock per product and warehouse, laid out product by product: product p in warehouse w
  // sits at (p-1)*warehouses+(w-1). With 10 warehouses, product 3 in warehouse 2 is slot 21.
  std::vector<std::int64_t> balance(static_cast<std::size_t>(shape.products * shape.warehouses), 0);
  std::map<std::pair<std::string, std::string>, std::int64_t> sequences;  // (prefix, year) -> last number
  // Ceiling division: 10005 movements at 10 per document give 1001 documents, and the last one
  // holds 5 lines; `written` stops both loops at the movement count.
  const std::int64_t documents = (shape.movements + shape.movements_per_document - 1) / shape.movements_per_document;
  std::int64_t written = 0;
  for (std::int64_t d = 0; d < documents && written < shape.movements; ++d) {
    // With 1000 documents, documents 0 to 99 are all entries; after that, a document is an entry
    // when a draw modulo 10 is below 6.
    const bool entry = d < documents / 10 || random() % 10 < 6;  // stock first, then a mix
    const std::int64_t warehouse = 1 + static_cast<std::int64_t>(random() % shape.warehouses);
    // Dates spread evenly over the 900 days from 2024-01-01 in document order: with 1000
    // documents, document 500 falls on day 450.
    const std::string date = calendar_date(static_cast<int>(d * 900 / std::max<std::int64_t>(documents, 1)));
    // The minute is d mod 60 with numbered's leading dash stripped, so document 75 gets 09:15:00.
    const std::string created_at = date + " 09:" + numbered("", 2, d % 60).substr(1) + ":00";
    const std::string prefix = entry ? "ENT" : "SOR";
    const std::string year = date.substr(0, 4);
    // References count per prefix and year and restart at 1 in each year: the third entry dated
    // 2025 is ENT-2025-000003.
    const std::int64_t number = ++sequences[{prefix, year}];
    const std::string document_id = uuid_like(random);
    insert(
        document,
        {document_id, prefix + "-" + year + "-" + numbered("", 6, number).substr(1),
         std::string(entry ? "entry" : "exit"), std::string(entry ? "Purchase" : "Sale"), date,
         generated_warehouse_id(warehouse),
         entry ? SqlValue(numbered_id(Numbered::supplier, 1 + static_cast<std::int64_t>(random() % 50)))
               : SqlValue(nullptr),
         entry ? SqlValue(nullptr)
               : SqlValue(numbered_id(Numbered::client, 1 + static_cast<std::int64_t>(random() % 50))),
         std::string(kGeneratedOperatorId), created_at});
    // What the posting writes beside the document: its metadata, its request
    // id with the document's fingerprint, and the audit row; every tenth
    // document the operator signs in first.
    insert(metadata, {document_id, d % 3 == 0 ? numbered("BL", 6, d) : std::string()});
    insert(request, {uuid_like(random), document_id, sha256_like(random)});
    if (d % 10 == 0)
      insert(audit, {uuid_like(random), std::string(kGeneratedOperatorId), std::string("LOGIN_SUCCEEDED"),
                     std::string(kGeneratedOperatorId), created_at});
    insert(audit, {uuid_like(random), std::string(kGeneratedOperatorId),
                   std::string(entry ? "STOCK_ENTRY" : "STOCK_EXIT"), document_id, created_at});
    for (std::int64_t line = 0; line < shape.movements_per_document && written < shape.movements; ++line) {
      // Archived products keep no stock and take part in no document.
      auto any_active_product = [&] {
        std::int64_t drawn;
        // Redraws while the drawn product is archived.
        do drawn = 1 + static_cast<std::int64_t>(random() % shape.products);
        while (generated_product_archived(drawn));
        return drawn;
      };
      std::int64_t product = any_active_product();
      // Captures `product` by reference, so it names the slot of whichever product the retries
      // below end on.
      auto slot = [&] { return static_cast<std::size_t>((product - 1) * shape.warehouses + (warehouse - 1)); };
      // For an exit, up to eight more draws look for a product with stock in this warehouse;
      // entries keep the first draw.
      for (int tries = 0; !entry && balance[slot()] == 0 && tries < 8; ++tries) product = any_active_product();
      std::int64_t& on_hand = balance[slot()];
      // An exit line that still found no stock becomes a positive adjustment, so no balance goes
      // below zero.
      const bool goes_out = !entry && on_hand > 0;
      // An exit takes between 1 and the whole quantity on hand: on_hand 2500 gives -1 to -2500.
      // Entries and adjustments add 1000 to 100000 in steps of 1000.
      const std::int64_t quantity =
          goes_out ? -(1 + static_cast<std::int64_t>(random() % static_cast<std::uint64_t>(on_hand)))
                   : (1 + static_cast<std::int64_t>(random() % 100)) * 1000;
      const char* kind = goes_out ? "exit" : (entry ? "entry" : "adjustment");
      // The before and after quantities come from the running balance, which keeps every line
      // consistent with the sum of the lines before it. Unit cost is set on entry lines only.
      insert(movement,
             {uuid_like(random), document_id, generated_product_id(product), generated_warehouse_id(warehouse),
              std::string(kind), quantity, on_hand, on_hand + quantity,
              entry ? SqlValue(static_cast<std::int64_t>(random() % 100000)) : SqlValue(nullptr), created_at});
      on_hand += quantity;
      ++written;
    }
  }
  // Stores last + 1 as the next free number per prefix and year, so numbering resumes after the
  // generated references.
  auto sequence = prepare(connection, "INSERT INTO document_sequences(prefix,year,next) VALUES(?1,?2,?3)");
  for (const auto& [key, last] : sequences) insert(sequence, {key.first, key.second, last + 1});
}

}  // namespace

// The same number gives the same id in every file, whatever the seed.
std::string generated_product_id(std::int64_t number) { return numbered_id(Numbered::product, number); }
bool generated_product_archived(std::int64_t number) {
  // A product is archived when the mixed key of its number is a multiple of 50, about one in
  // fifty. Because the number alone decides it, the catalogue and the ledger agree without shared
  // state.
  return mixed((static_cast<std::uint64_t>(Numbered::archived) << 56) ^ static_cast<std::uint64_t>(number)) % 50 == 0;
}
std::string generated_warehouse_id(std::int64_t number) { return numbered_id(Numbered::warehouse, number); }

// a supplies 60 bits; its bits 12 to 15 are dropped to make room for the literal version digit 4.
// The fourth group is 0x8000 OR the top 14 bits of b, so it starts with 8, 9, a or b, and b's low
// 48 bits form the last group.
std::string uuid_from(std::uint64_t a, std::uint64_t b) {
  char buffer[40];
  std::snprintf(buffer, sizeof buffer, "%08llx-%04llx-4%03llx-%04llx-%012llx", static_cast<unsigned long long>(a >> 32),
                static_cast<unsigned long long>((a >> 16) & 0xffff), static_cast<unsigned long long>(a & 0xfff),
                static_cast<unsigned long long>(0x8000 | (b >> 50)),
                static_cast<unsigned long long>(b & 0xffffffffffffULL));
  return buffer;
}

void generate_database(const std::filesystem::path& path, const DatabaseShape& shape) {
  // Rejects an existing path and any shape with no product, no warehouse, negative movements or
  // zero lines per document; insert_ledger divides by the lines per document.
  if (std::filesystem::exists(path)) throw std::runtime_error("refusing to overwrite " + path.string());
  if (shape.products < 1 || shape.warehouses < 1 || shape.movements < 0 || shape.movements_per_document < 1)
    throw std::runtime_error("empty database shape");
  {
    // Created in an inner scope so this connection is closed before the raw connection below opens
    // the same file.
    auto created = database::open_main_database(path);
    if (!created) throw std::runtime_error("creating the database: " + created.error());
  }
  auto opened = Connection::open(path.string(), SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX);
  if (!opened) throw std::runtime_error("opening the database: " + opened.error().message);
  Connection connection = std::move(*opened);
  // Bulk load without a journal; the file is thrown away if this fails.
  check(connection.exec("PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF; PRAGMA foreign_keys=ON; "
                        "PRAGMA cache_size=-262144;"),
        "pragmas");
  // One transaction wraps every insert. Foreign keys are on, so each reference must point at a row
  // already written.
  check(connection.exec("BEGIN"), "begin");
  // One stream for the whole file, seeded from the shape.
  std::mt19937_64 random(shape.seed);
  insert_catalogue(connection, shape, random);
  insert_ledger(connection, shape, random);
  check(connection.exec("COMMIT"), "commit");
  check(connection.exec("PRAGMA journal_mode=WAL;"), "journal mode");
}

namespace {

// Bump when the generator writes different files: cached files carry it in
// their names, so a stale file is never taken for a new one.
constexpr int kGeneratorVersion = 3;

// The name holds every shape field and the generator version: the defaults give
// generated-v3-p1000-w2-m10000-d10-s20260101.db.
std::string shape_file_name(const DatabaseShape& shape) {
  return "generated-v" + std::to_string(kGeneratorVersion) + "-p" + std::to_string(shape.products) + "-w" +
         std::to_string(shape.warehouses) + "-m" + std::to_string(shape.movements) + "-d" +
         std::to_string(shape.movements_per_document) + "-s" + std::to_string(shape.seed) + ".db";
}

// The file of this shape in the cache folder named by DEPOTONE_BENCH_CACHE,
// generated there on first use under a temporary name and renamed once
// complete, so an interrupted run never leaves a half file under the name.
std::filesystem::path cached_database(const std::filesystem::path& folder, const DatabaseShape& shape) {
  std::filesystem::create_directories(folder);
  const auto path = folder / shape_file_name(shape);
  // A file of this name is taken as complete, since the rename below is the only way this function
  // gives a file that name.
  if (std::filesystem::exists(path)) return path;
  // The scratch folder sits inside the cache folder so the final rename stays on one file system.
  std::string pattern = (folder / (".generating-XXXXXX")).string();
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  const std::filesystem::path scratch = pattern;
  try {
    generate_database(scratch / "generated.db", shape);
    std::filesystem::rename(scratch / "generated.db", path);
  } catch (...) {
    std::error_code ignored;
    std::filesystem::remove_all(scratch, ignored);
    throw;
  }
  std::error_code ignored;
  std::filesystem::remove_all(scratch, ignored);  // the closed file's -wal/-shm, if any
  return path;
}

}  // namespace

const std::filesystem::path& shared_generated_database(const DatabaseShape& shape) {
  // A temporary folder made with mkdtemp; its destructor removes it, contents included, when the
  // static below is destroyed at exit.
  struct Folder {
    std::filesystem::path path;
    Folder() {
      std::string pattern = (std::filesystem::temp_directory_path() / "depot-bench-XXXXXX").string();
      if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
      path = pattern;
    }
    ~Folder() {
      std::error_code ec;
      std::filesystem::remove_all(path, ec);
    }
  };
  static std::map<std::tuple<std::int64_t, std::int64_t, std::int64_t, std::int64_t, std::uint64_t>,
                  std::filesystem::path>
      made;
  const auto key =
      std::make_tuple(shape.products, shape.warehouses, shape.movements, shape.movements_per_document, shape.seed);
  // A shape seen before gets the same path back. std::map entries keep their addresses as more are
  // added, so the references returned stay valid.
  if (auto found = made.find(key); found != made.end()) return found->second;
  // When the variable is set and non-empty, the cache path is recorded instead and no temporary
  // folder is made.
  if (const char* cache = std::getenv("DEPOTONE_BENCH_CACHE"); cache != nullptr && *cache != '\0') {
    return made.emplace(key, cached_database(cache, shape)).first->second;
  }
  // Made only when a file is generated outside the cache. Names count the entries so far, so each
  // new shape gets its own file.
  static Folder folder;
  auto path = folder.path / ("generated-" + std::to_string(made.size()) + ".db");
  generate_database(path, shape);
  return made.emplace(key, std::move(path)).first->second;
}

// copy_file with default options fails with an exception when `to` exists, so a copy never
// replaces a file.
void copy_database(const std::filesystem::path& from, const std::filesystem::path& to) {
  std::filesystem::copy_file(from, to);
}

}  // namespace depot::bench
