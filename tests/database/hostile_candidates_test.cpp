// Backup candidates crafted to make SQLite work for them: a rollback journal
// that names another file for SQLite to read and delete, schema objects that
// run costly or endless SQL when a check reads the tables (SQLite's own
// tables among them), statistics that steer every query, rows that break the
// schema's own constraints, a header that forbids writing, and a log that
// makes the candidate larger than it may be. Each is
// answered within moments, the same way by inspection and by restore, and no
// file outside the candidate's private copy changes.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <ostream>
#include <string>
#include <thread>

#include "backup_fixture.hpp"
#include "database/backup.hpp"
#include "database/open_database.hpp"
#include "database/settled_candidate.hpp"
#include "support/special_files.hpp"

namespace depot::database::testing {
namespace {

namespace fs = std::filesystem;

// Fails the test when a request does not answer for a long while instead of
// letting it hang: a request held by a FIFO is freed by opening the FIFO for
// writing; one held by endless SQL cannot be, so the program ends.
class Watchdog {
 public:
  Watchdog(std::string what, std::optional<fs::path> fifo = std::nullopt)
      : thread_([this, what = std::move(what), fifo = std::move(fifo)] {
          std::unique_lock lock(mutex_);
          if (changed_.wait_for(lock, kPatience, [&] { return answered_; })) return;
          rescued_ = true;
          if (!fifo) {
            std::fprintf(stderr, "no answer after %lld s: %s\n", static_cast<long long>(kPatience.count()),
                         what.c_str());
            std::_Exit(1);
          }
          while (!answered_) {
            lock.unlock();
            const int writer = ::open(fifo->c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            if (writer >= 0) ::close(writer);
            lock.lock();
          }
        }) {}
  ~Watchdog() {
    {
      std::lock_guard lock(mutex_);
      answered_ = true;
    }
    changed_.notify_all();
    thread_.join();
  }
  bool rescued() const { return rescued_; }

 private:
  // Far longer than any request on a small file takes, however loaded the machine.
  static constexpr std::chrono::seconds kPatience{60};
  std::mutex mutex_;
  std::condition_variable changed_;
  bool answered_ = false;
  std::atomic<bool> rescued_ = false;
  std::thread thread_;
};

void put32(std::string& bytes, std::uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) bytes.push_back(static_cast<char>((value >> shift) & 0xff));
}

// A hot rollback journal for a file of `pages` pages of 4096 bytes, holding no
// page but a super-journal record that names `super`: SQLite reads the file
// so named as a list of journals and deletes it when none of them points back.
std::string journal_naming(const fs::path& super, std::uint32_t pages) {
  const std::string magic("\xd9\xd5\x05\xf9\x20\xa1\x63\xd7", 8);
  std::string bytes = magic;
  put32(bytes, 0);      // records
  put32(bytes, 0);      // checksum seed
  put32(bytes, pages);  // pages before the transaction
  put32(bytes, 512);    // sector size
  put32(bytes, 4096);   // page size
  bytes.resize(512, '\0');
  put32(bytes, 0x40000000 / 4096 + 1);  // the lock-byte page: marks the record
  const std::string name = super.string();
  bytes += name;
  put32(bytes, static_cast<std::uint32_t>(name.size()));
  std::uint32_t sum = 0;
  for (unsigned char c : name) sum += c;
  put32(bytes, sum);
  return bytes + magic;
}

struct Entry {
  bool exists = false;
  ino_t inode = 0;
  mode_t type = 0;
  std::string bytes;
  bool operator==(const Entry&) const = default;
  friend void PrintTo(const Entry& entry, std::ostream* out) {
    *out << (entry.exists ? "inode " + std::to_string(entry.inode) + ", " + std::to_string(entry.bytes.size()) + " bytes"
                          : std::string("nothing"));
  }
};

Entry entry_at(const fs::path& path) {
  struct stat status {};
  if (::lstat(path.c_str(), &status) != 0) return {};
  Entry entry{true, status.st_ino, static_cast<mode_t>(status.st_mode & S_IFMT), {}};
  if (S_ISREG(status.st_mode)) entry.bytes = read_file_bytes(path);
  return entry;
}

class HostileCandidates : public BackupTest {
 protected:
  std::string actor() { return (*call("auth.me", Json::object(), token))["id"].get<std::string>(); }

  // The live files as a kill at this moment would leave them, opened anew:
  // how many audit rows they hold.
  std::int64_t audit_rows_after_a_kill() {
    const fs::path left = root.file("left by a kill");
    fs::remove_all(left);
    fs::create_directories(left);
    for (const char* suffix : {"", "-wal"}) {
      const fs::path file = data / (std::string("stock.db") + suffix);
      if (fs::exists(file)) fs::copy_file(file, left / (std::string("stock.db") + suffix));
    }
    auto reopened = open_raw(left / "stock.db");
    return number(reopened, "SELECT count(*) FROM audit_logs");
  }
};

TEST_F(HostileCandidates, AJournalNamingAnotherFileLeavesThatFileAlone) {
  const fs::path good = make_backup("good.db");
  const auto pages = static_cast<std::uint32_t>(fs::file_size(good) / 4096);
  write_file_bytes(outside / "victim.txt", "keep\n");
  depot::testing::make_fifo(outside / "victim.fifo");
  ASSERT_TRUE(fs::is_regular_file(data / "stock.db-wal"));
  struct Case {
    const char* what;
    fs::path named;
  };
  const Case cases[] = {
      {"a text file beside the candidate", outside / "victim.txt"},
      {"the live log", data / "stock.db-wal"},
      {"the live file", data / "stock.db"},
      {"a FIFO", outside / "victim.fifo"},
  };
  for (const Case& c : cases) {
    for (const char* operation : {"backup.inspect", "backup.restore"}) {
      SCOPED_TRACE(std::string(c.what) + ", " + operation);
      const fs::path candidate = outside / "crafted.db";
      fs::remove(candidate);
      fs::copy_file(good, candidate);
      write_file_bytes(fs::path(candidate).concat("-journal"), journal_naming(c.named, pages));
      const Entry before = entry_at(c.named);
      const auto audit = live_number("SELECT count(*) FROM audit_logs");
      ASSERT_EQ(audit_rows_after_a_kill(), audit);

      std::string code;
      bool rescued = false;
      {
        Watchdog watchdog(std::string(c.what) + ", " + operation,
                          fs::is_fifo(c.named) ? std::optional(c.named) : std::nullopt);
        const auto reply = operation == std::string("backup.inspect") ? inspect_backup(*state, candidate)
                                                                      : restore_backup(*state, actor(), candidate);
        code = reply ? "" : reply.error();
        rescued = watchdog.rescued();
      }
      EXPECT_FALSE(rescued) << "the request waited for a writer on the FIFO";
      EXPECT_EQ(code, "INVALID_BACKUP");
      EXPECT_EQ(entry_at(c.named), before);
      EXPECT_EQ(live_number("SELECT count(*) FROM audit_logs"), audit);
      EXPECT_EQ(audit_rows_after_a_kill(), audit);
      EXPECT_TRUE(call("auth.me", Json::object(), token));
    }
  }
}

// What makes a copy of a good backup a crafted one.
struct Crafting {
  const char* what;
  std::string sql;
};

// A copy of a good backup changed by `sql` on a plain connection.
fs::path crafted(const fs::path& good, const fs::path& path, const std::string& sql) {
  fs::copy_file(good, path);
  auto connection = open_raw(path);
  exec_or_die(connection, sql);
  return path;
}

// 300 products, for a condition that costs something per row.
constexpr const char* kProducts =
    "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<300) "
    "INSERT INTO products(id,sku,name,unit_id) SELECT 'p'||i,'SKU-'||i,printf('Produit numéro %d',i),'piece' FROM n;";

// True for every row, after writing out 40 MB of text for it: minutes for
// 300 products.
constexpr const char* kCostlyCondition = "length(hex(zeroblob(20000000+length(name))))>0";

// `text` as an SQL string literal.
std::string literal(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) quoted += c == '\'' ? std::string("''") : std::string(1, c);
  return quoted + "'";
}

// Gives the table `name` the definition `sql` in the schema table, under the
// name `as` (SQLite itself makes its own tables only under their names).
std::string redefined(const std::string& name, const std::string& as, const std::string& sql) {
  return "PRAGMA writable_schema=ON; UPDATE sqlite_master SET name=" + literal(as) + ",tbl_name=" + literal(as) +
         ",sql=" + literal(sql) + " WHERE name=" + literal(name) + "; PRAGMA writable_schema=OFF;";
}

// Rows 1 to `count` as `n(i)`.
std::string numbers(int count) {
  return "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<" + std::to_string(count) + ") ";
}

// kCostlyCondition on a column of SQLite's own tables.
std::string costly(const std::string& column) {
  std::string condition = kCostlyCondition;
  return condition.replace(condition.find("name"), 4, column);
}

TEST_F(HostileCandidates, SchemaObjectsOfTheirOwnNeverRun) {
  const fs::path good = make_backup("good.db");
  const Crafting cases[] = {
      {"the identity table replaced by an endless view",
       "DROP TABLE product_identity; CREATE VIEW product_identity AS WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL "
       "SELECT x+1 FROM c) SELECT 1 AS singleton,'KORVEL_DEPOT_ONE' AS product,2 AS schema_version FROM c WHERE x<0;"},
      {"a partial index with a costly condition",
       std::string(kProducts) +
           "CREATE INDEX products_costly ON products(sku) WHERE length(name)>0; PRAGMA writable_schema=ON; "
           "UPDATE sqlite_master SET sql=" +
           literal(std::string("CREATE INDEX products_costly ON products(sku) WHERE ") + kCostlyCondition) +
           " WHERE name='products_costly';"},
      {"a virtual column with a costly value",
       std::string(kProducts) +
           "ALTER TABLE products ADD COLUMN costly INTEGER AS (1) VIRTUAL; PRAGMA writable_schema=ON; "
           "UPDATE sqlite_master SET sql=replace(sql,'AS (1) VIRTUAL'," +
           literal(std::string("AS (") + kCostlyCondition + ") VIRTUAL NOT NULL") + ") WHERE name='products';"},
      // SQLite's own tables defined in words of the file's own: SQLite reads
      // the statistics as it loads the schema, and checks every table's rows.
      {"statistics with a costly generated column",
       "CREATE TABLE stat_rows(tbl,idx,stat); " + numbers(60) +
           "INSERT INTO stat_rows SELECT 'products','x'||i,'1 1' FROM n;" +
           redefined("stat_rows", "sqlite_stat1",
                     "CREATE TABLE sqlite_stat1(tbl,idx,stat AS (CASE WHEN " + costly("tbl") + " THEN '1 1' END))")},
      {"samples with a costly check",
       "CREATE TABLE sample_rows(tbl,idx,neq,nlt,ndlt,sample); " + numbers(40) +
           "INSERT INTO sample_rows SELECT 'products','x'||i,'1','1','1',x'00' FROM n;" +
           redefined("sample_rows", "sqlite_stat4",
                     "CREATE TABLE sqlite_stat4(tbl,idx,neq,nlt,ndlt,sample,CHECK(" + costly("tbl") + "))")},
      {"counters with a costly generated column",
       "CREATE TABLE counter_rows(name,seq); " + numbers(60) + "INSERT INTO counter_rows SELECT 'x'||i,i FROM n;" +
           redefined("counter_rows", "sqlite_sequence",
                     "CREATE TABLE sqlite_sequence(name,seq,costly AS (" + costly("name") + "))")},
      {"another table under a name SQLite keeps for itself",
       "CREATE TABLE odd(x); " + redefined("odd", "sqlite_stat2", "CREATE TABLE sqlite_stat2(x)")},
  };
  int n = 0;
  for (const Crafting& c : cases) {
    const fs::path candidate = crafted(good, outside / ("crafted-" + std::to_string(++n) + ".db"), c.sql);
    for (const char* operation : {"backup.inspect", "backup.restore"}) {
      SCOPED_TRACE(std::string(c.what) + ", " + operation);
      const auto audit = live_number("SELECT count(*) FROM audit_logs");
      std::string code;
      {
        Watchdog watchdog(std::string(c.what) + ", " + operation);
        code = error_of(operation, candidate);
      }
      EXPECT_EQ(code, "INCOMPATIBLE_DATABASE");
      EXPECT_EQ(live_number("SELECT count(*) FROM audit_logs"), audit);
      EXPECT_TRUE(call("app.info", Json::object(), std::nullopt));
    }
  }
}

TEST_F(HostileCandidates, InspectionAndRestoreGiveOneAnswer) {
  const fs::path good = make_backup("good.db");
  const Crafting cases[] = {
      {"a negative purchase price",
       "PRAGMA ignore_check_constraints=ON; INSERT INTO products(id,sku,name,unit_id,purchase_price) "
       "VALUES('p1','VIS-1','Vis','piece',-5);"},
      {"a product active 7",
       "PRAGMA ignore_check_constraints=ON; INSERT INTO products(id,sku,name,unit_id,active) "
       "VALUES('p1','VIS-1','Vis','piece',7);"},
      // The rule that gives this role every permission reads its name byte
      // for byte: restored, nobody could restore or read anything any more.
      {"the administrator role named in capitals", "UPDATE roles SET name='ADMINISTRATOR' WHERE id='admin';"},
  };
  int n = 0;
  for (const Crafting& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path candidate = crafted(good, outside / ("rows-" + std::to_string(++n) + ".db"), c.sql);
    EXPECT_EQ(error_of("backup.inspect", candidate), "INVALID_BACKUP");
    EXPECT_EQ(error_of("backup.restore", candidate), "INVALID_BACKUP");
  }
  // The header's write version: a file SQLite will read but never write.
  SCOPED_TRACE("a write version of 255");
  std::string bytes = read_file_bytes(good);
  bytes[18] = '\xff';
  write_file_bytes(outside / "unwritable.db", bytes);
  EXPECT_EQ(error_of("backup.inspect", outside / "unwritable.db"), "INVALID_BACKUP");
  EXPECT_EQ(error_of("backup.restore", outside / "unwritable.db"), "INVALID_BACKUP");
}

// One row of statistics on a file of 20,000 products with one entry each, as
// ANALYZE would write it but saying that the balances hold one row: trusted,
// it makes the ledger check read every balance for each product.
TEST_F(HostileCandidates, StatisticsAreDroppedBeforeTheChecksAndNeverRestored) {
  const fs::path good = make_backup("good.db");
  const fs::path candidate = crafted(
      good, outside / "analyzed.db",
      "INSERT INTO warehouses(id,name,code) VALUES('w-main','Dépôt central','DEP-C'); " + numbers(20000) +
          "INSERT INTO products(id,sku,name,unit_id) SELECT 'p'||i,'SKU-'||i,'Produit '||i,'piece' FROM n; "
          "INSERT INTO documents(id,reference,kind,reason,date,warehouse_id,operator_id) "
          "VALUES('d1','ENT-2026-000001','entry','Achat','2026-01-05','w-main',(SELECT id FROM users LIMIT 1)); " +
          numbers(20000) +
          "INSERT INTO movements(id,document_id,product_id,warehouse_id,kind,quantity,before_quantity,"
          "after_quantity) SELECT 'm'||i,'d1','p'||i,'w-main','entry',5,0,5 FROM n; "
          "ANALYZE; DELETE FROM sqlite_stat1; "
          "INSERT INTO sqlite_stat1 VALUES('balances','sqlite_autoindex_balances_1','1 1 1');");
  {
    Watchdog watchdog("inspection of a candidate with statistics");
    EXPECT_EQ(error_of("backup.inspect", candidate), "");
  }
  {
    Watchdog watchdog("restore of a candidate with statistics");
    ASSERT_EQ(error_of("backup.restore", candidate), "");
  }
  EXPECT_EQ(live_number("SELECT count(*) FROM products"), 20000);
  constexpr const char* kStatisticsTables =
      "SELECT count(*) FROM sqlite_master WHERE name LIKE 'sqlite\\_stat%' ESCAPE '\\'";
  EXPECT_EQ(live_number(kStatisticsTables), 0);

  // The next start reads the restored file without statistics.
  state.reset();
  auto reopened = open_main_database(data / "stock.db");
  ASSERT_TRUE(reopened) << reopened.error();
  EXPECT_EQ(number(*reopened, kStatisticsTables), 0);
}

TEST_F(HostileCandidates, TablesAsSqliteDefinesThemPass) {
  const fs::path good = make_backup("good.db");
  // SQLite makes its counters' table for any table that asks for one.
  const fs::path candidate =
      crafted(good, outside / "counters.db",
              "CREATE TABLE numbered(id INTEGER PRIMARY KEY AUTOINCREMENT); INSERT INTO numbered DEFAULT VALUES; "
              "DROP TABLE numbered;");
  auto raw = open_raw(candidate);
  ASSERT_EQ(number(raw, "SELECT count(*) FROM sqlite_master WHERE name='sqlite_sequence'"), 1);
  EXPECT_EQ(error_of("backup.inspect", candidate), "");
  EXPECT_EQ(error_of("backup.restore", candidate), "");
}

// The bytes of `value` in big-endian order, `width` of them.
std::string big_endian(std::uint64_t value, int width) {
  std::string bytes;
  for (int shift = 8 * (width - 1); shift >= 0; shift -= 8) bytes.push_back(static_cast<char>((value >> shift) & 0xff));
  return bytes;
}

// A copy of a good backup with one schema cell that reads as two rows. Its
// payload size is written in nine bytes, which SQLite reads as 2047 (seven
// bits of the ninth byte) and the file format's text as 4095 (all eight):
// SQLite sees its counters' table with a column that costs seconds a row,
// the other reading sees the program's own inventory_lines table a second
// time, its end on an "overflow" page that is a free page of the file.
fs::path two_readings(const fs::path& good, const fs::path& path) {
  const std::string hostile =
      "CREATE TABLE sqlite_sequence(name,seq,x AS (CASE WHEN length(hex(zeroblob(20000000+length(name))))>0 THEN 1 "
      "END) NOT NULL)";
  fs::copy_file(good, path);
  std::string inventory_lines;
  std::int64_t root = 0;
  {
    auto connection = open_raw(path);
    exec_or_die(connection, "CREATE TABLE z(name,seq); " + numbers(10) + "INSERT INTO z SELECT 'products',i FROM n;");
    {
      auto read = connection.prepare(
          "SELECT (SELECT sql FROM sqlite_master WHERE name='inventory_lines'),"
          "(SELECT rootpage FROM sqlite_master WHERE name='z')");
      EXPECT_TRUE(read && read->step().value_or(false));
      inventory_lines = read->column_text(0);
      root = read->column_int(1);
    }
    exec_or_die(connection,
                "PRAGMA writable_schema=ON; DELETE FROM sqlite_master WHERE name='z'; "
                "INSERT INTO sqlite_master(rowid,sql) VALUES(1<<62,zeroblob(2040));");
  }
  std::string bytes = read_file_bytes(path);
  constexpr std::size_t kPage = 4096;
  EXPECT_EQ(bytes.size() % kPage, 0u);
  // The 2047-byte record under rowid 2^62: its size, then its rowid.
  const std::size_t at = bytes.find(std::string("\x8f\x7f\xa0\x80\x80\x80\x80\x80\x80\x80\x00", 11));
  EXPECT_NE(at, std::string::npos);
  const std::uint64_t new_page = bytes.size() / kPage + 1;
  // A record of five columns whose header runs to 500 bytes; the body after it.
  const auto record = [&](const std::string& name, const std::string& sql) {
    std::string header = std::string("\x83\x74\x17\x2b\x2b\x02\x84\x6f", 8) + std::string(492, '\0');
    std::string padded = sql;
    padded.resize(305, ' ');
    return std::pair{header, "table" + name + "sqlite_sequence" + big_endian(static_cast<std::uint64_t>(root), 2) +
                                 padded};
  };
  bytes.replace(at, 11, std::string(7, '\x80') + "\x8f\xff\x81\x48");  // nine-byte size, rowid 200
  auto [header, body] = record("sqlite_sequence", hostile);
  header.replace(489, 4, big_endian(new_page, 4));  // where the other reading's page on the cell ends
  std::string cell = header + body;
  cell.resize(2047, '\0');
  bytes.replace(at + 11, cell.size(), cell);
  std::string page(kPage, '\0');
  const std::string other = record("inventory_lines", inventory_lines).second;
  page.replace(15, other.size(), other);
  bytes += page;
  // The file's page count, its first free page and the number of free pages.
  bytes.replace(28, 4, big_endian(new_page, 4));
  bytes.replace(32, 8, big_endian(new_page, 4) + big_endian(1, 4));
  write_file_bytes(path, bytes);
  return path;
}

// Whatever a crafted cell could show the program's own reading of the
// schema, the checks only ever run on the schema SQLite itself reads.
TEST_F(HostileCandidates, ACellThatReadsAsTwoRowsIsRefused) {
  const fs::path good = make_backup("good.db");
  const fs::path candidate = two_readings(good, outside / "two-readings.db");
  {
    // SQLite itself finds nothing wrong with the file.
    auto raw = open_raw(candidate);
    EXPECT_EQ(number(raw, "SELECT count(*) FROM sqlite_master WHERE sql LIKE '%zeroblob%'"), 1);
  }
  for (const char* operation : {"backup.inspect", "backup.restore"}) {
    SCOPED_TRACE(operation);
    const auto audit = live_number("SELECT count(*) FROM audit_logs");
    std::string code;
    {
      Watchdog watchdog(std::string("two readings, ") + operation);
      code = error_of(operation, candidate);
    }
    EXPECT_EQ(code, "INVALID_BACKUP");
    EXPECT_EQ(live_number("SELECT count(*) FROM sqlite_master WHERE sql LIKE '%zeroblob%'"), 0);
    EXPECT_EQ(live_number("SELECT count(*) FROM audit_logs"), audit);
  }
}

// The size a candidate may have holds for what its log adds too.
TEST_F(HostileCandidates, ALogCannotCarryACandidatePastTheSizeLimit) {
  const fs::path good = make_backup("good.db");
  const fs::path candidate = outside / "logged.db";
  fs::copy_file(good, candidate);
  {
    auto writer = open_raw(candidate);
    exec_or_die(writer, "PRAGMA journal_mode=WAL; PRAGMA wal_autocheckpoint=0; " + numbers(200) +
                            "INSERT INTO products(id,sku,name,unit_id,notes) "
                            "SELECT 'p'||i,'SKU-'||i,'Produit '||i,'piece',printf('%.2000c','n') FROM n;");
    // Copied while the writer still holds its log, as a copy of a file in use.
    fs::copy_file(candidate, outside / "copied.db");
    fs::copy_file(fs::path(candidate).concat("-wal"), outside / "copied.db-wal");
  }
  const fs::path copied = outside / "copied.db";
  const auto file_size = fs::file_size(copied);
  const auto log_size = fs::file_size(fs::path(copied).concat("-wal"));
  ASSERT_GT(log_size, 400'000u);
  const auto live = live_file_identities(state->connection);

  // Each file within the limit, the two together past it.
  auto past = SettledCandidate::settle(copied, live, std::max(file_size, log_size) + 4096);
  ASSERT_FALSE(past);
  EXPECT_EQ(past.error(), "INVALID_BACKUP");
  auto settled = SettledCandidate::settle(copied, live);
  ASSERT_TRUE(settled) << settled.error();
  EXPECT_EQ(number(settled->connection(), "SELECT count(*) FROM products"), 200);
}

}  // namespace
}  // namespace depot::database::testing
