/*
 * Runs each listing, export or dashboard operation plainly on an open SQLite connection and writes
 * one reply line for it. run_plain_work picks the work. The CSV exports build each line cell by
 * cell in CsvLine and hand it to CsvTargets, which writes it into a SyncedFile and, JSON-escaped,
 * into the reply. The stock CSV and stock rows go to plain_stock_csv and plain_stock_rows_json,
 * the movement listing to json_rows, and the dashboard only steps its statements. A file is
 * flushed and synced with its folder before record_export writes its audit row, and every query
 * goes through each_row, which throws on any SQLite error.
 */
#include "support/plain_program.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <optional>
#include <random>
#include <stdexcept>
#include <string_view>
#include <vector>

#include "engine/stock_listing_query.hpp"
#include "support/buffered_output.hpp"
#include "support/plain_stock_walk.hpp"
#include "support/database_generator.hpp"

namespace depot::bench {

namespace {

// A new file written through a buffer, then synced to the disk with its
// folder, as the engine's exports are.
class SyncedFile {
 public:
  // O_EXCL makes the open fail, and the constructor throw, when the file already exists. The
  // buffer is emplaced only after the descriptor is known to be good, because it is built on that
  // descriptor.
  explicit SyncedFile(const std::filesystem::path& path)
      : folder_(path.parent_path()), fd_(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644)) {
    if (fd_ < 0) throw std::runtime_error("cannot create " + path.string());
    output_.emplace(fd_);
  }
  SyncedFile(const SyncedFile&) = delete;
  SyncedFile& operator=(const SyncedFile&) = delete;
  // Closes the descriptor only when close_synced has not already done so, as when the work throws
  // before the file is finished.
  ~SyncedFile() {
    if (fd_ >= 0) ::close(fd_);
  }
  BufferedOutput& output() { return *output_; }
  // The order is flush the buffer, fsync the data, close, then fsync the folder so the new
  // directory entry is durable too. fd_ is set to -1 before anything can throw, so the destructor
  // never closes it twice. The folder sync is tried even when the file sync failed, and the error
  // is thrown only after both.
  void close_synced() {
    output_->flush();
    const bool synced = ::fsync(fd_) == 0;
    ::close(fd_);
    fd_ = -1;
    const int folder = ::open(folder_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    const bool folder_synced = folder >= 0 && ::fsync(folder) == 0;
    if (folder >= 0) ::close(folder);
    if (!synced || !folder_synced) throw std::runtime_error("fsync failed");
  }

 private:
  std::filesystem::path folder_;
  int fd_;
  std::optional<BufferedOutput> output_;
};

// Steps through every row of `sql` (texts bound to ?1, ?2, ...), handing the
// statement to `on_row`.
template <class OnRow>
void each_row(sqlite3* db, const std::string& sql, std::initializer_list<std::string_view> bound, OnRow&& on_row) {
  // Texts bind to ?1, ?2 and so on in list order. SQLITE_STATIC makes SQLite use the caller's
  // bytes without copying them, which holds because the list and what its views point at outlive
  // the call. The statement is finalized before rc is checked, so a failing step still releases
  // it.
  sqlite3_stmt* statement = nullptr;
  if (sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr) != SQLITE_OK)
    throw std::runtime_error(std::string("prepare: ") + sqlite3_errmsg(db));
  int index = 0;
  for (std::string_view text : bound)
    sqlite3_bind_text(statement, ++index, text.data(), static_cast<int>(text.size()), SQLITE_STATIC);
  int rc;
  while ((rc = sqlite3_step(statement)) == SQLITE_ROW) on_row(statement);
  sqlite3_finalize(statement);
  if (rc != SQLITE_DONE) throw std::runtime_error(std::string("step: ") + sqlite3_errmsg(db));
}

// column_text is called before column_bytes, so the count is the length of the UTF-8 text just
// returned. A NULL column gives an empty view. The view lasts only until the row is stepped.
std::string_view text_of(sqlite3_stmt* row, int column) {
  const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(row, column));
  return {bytes != nullptr ? bytes : "", static_cast<std::size_t>(sqlite3_column_bytes(row, column))};
}

// One CSV line, cell by cell: every cell quoted with its quotes doubled.
class CsvLine {
 public:
  // A text cell with the formula guard: the report exports look past
  // leading blanks (the generated texts hold no other white space), the
  // stock CSV at the first character only, where tab and CR count too.
  void text(std::string_view text, bool look_past_blanks) {
    // With look_past_blanks, "  -5" is written as "'  -5": the apostrophe goes before the blanks,
    // which are kept. Without it, a leading tab is guarded, but a space followed by '=' is not.
    std::size_t first = 0;
    while (look_past_blanks && first < text.size() && (text[first] == ' ' || text[first] == '\t')) ++first;
    const char lead = first < text.size() ? text[first] : '\0';
    const bool formula = lead == '=' || lead == '+' || lead == '-' || lead == '@' ||
                         (!look_past_blanks && (lead == '\t' || lead == '\r'));
    open_cell();
    if (formula) line_ += '\'';
    // Each pass appends up to and including the next quote, adds a second quote and drops that
    // prefix, so He said "x" becomes He said ""x"". The tail after the last quote is appended
    // below.
    for (std::size_t quote; (quote = text.find('"')) != std::string_view::npos; text.remove_prefix(quote + 1)) {
      line_.append(text.substr(0, quote + 1));
      line_ += '"';
    }
    line_.append(text);
    line_ += '"';
  }
  // A number in units of 10^-decimals: 1500 at 3 decimals is 1.500.
  void fixed(std::int64_t value, int decimals) {
    // Any decimals other than 3 are treated as 2. The magnitude comes from negating in unsigned
    // arithmetic, so INT64_MIN does not overflow. For example, -1500 at 3 gives "-1", then
    // fraction 500, so "-1.500"; 5 at 2 gives "0.05".
    const std::uint64_t scale = decimals == 3 ? 1000 : 100;
    const std::uint64_t magnitude = value < 0 ? -static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
    char digits[48];
    char* end = digits;
    if (value < 0) *end++ = '-';
    end = std::to_chars(end, digits + sizeof digits, magnitude / scale).ptr;
    *end++ = '.';
    const std::uint64_t fraction = magnitude % scale;
    if (decimals == 3) *end++ = static_cast<char>('0' + fraction / 100);
    *end++ = static_cast<char>('0' + fraction / 10 % 10);
    *end++ = static_cast<char>('0' + fraction % 10);
    plain({digits, static_cast<std::size_t>(end - digits)});
  }
  void integer(std::int64_t value) {
    char digits[24];
    plain({digits, static_cast<std::size_t>(std::to_chars(digits, digits + sizeof digits, value).ptr - digits)});
  }
  // A cell with no formula guard and no quote doubling, meant for the digit strings that fixed and
  // integer produce.
  void plain(std::string_view text) {
    open_cell();
    line_.append(text);
    line_ += '"';
  }
  // The finished line; the next cell starts a new one.
  std::string_view end() {
    line_ += "\r\n";
    first_ = true;
    return line_;
  }
  // Does not reset first_; end does that, so clear belongs only after end or before the first
  // line.
  void clear() { line_.clear(); }

 private:
  // Cells are separated by ';', and each opens with a quote that its writer closes.
  void open_cell() {
    if (!first_) line_ += ';';
    first_ = false;
    line_ += '"';
  }
  std::string line_;
  bool first_ = true;
};

// Where a CSV goes: a synced file, the reply as the JSON string of "csv", or
// both at once.
struct CsvTargets {
  SyncedFile* file = nullptr;
  BufferedOutput* reply = nullptr;
  // The reply copy is escaped because it sits inside the JSON string that run_plain_work opened
  // with "csv":".
  void add(std::string_view bytes) {
    if (file != nullptr) file->output().append(bytes);
    if (reply != nullptr) reply->append_json_escaped(bytes);
  }
};

const char* const kReportHeader =
    "\"Référence\";\"Produit\";\"Catégorie\";\"Unité\";\"Dépôt\";\"Quantité\";\"Prix d'achat\";\"Valeur (MAD)\";"
    "\"Stock minimum\";\"Seuil de réapprovisionnement\";\"Alerte\"\r\n";
const char* const kCatalogHeader =
    "\"SKU\";\"Code-barres\";\"Produit\";\"Catégorie\";\"Unité\";\"Prix d'achat\";\"Prix de vente\";"
    "\"Stock minimum\";\"Seuil de réapprovisionnement\";\"Actif\";\"Notes\"\r\n";
const char* const kLedgerHeader =
    "\"Date\";\"Référence\";\"SKU\";\"Produit\";\"Dépôt\";\"Unité\";\"Type\";\"Quantité\";\"Solde\";"
    "\"Opérateur\";\"Notes\"\r\n";

// Each writes the CSV's lines to the targets and answers the number of rows.
std::int64_t stock_report_csv(sqlite3* db, CsvTargets& out) {
  // Only the warehouse generated_warehouse_id(1) is listed. A product with no balance row there
  // counts 0 through COALESCE and is alerted 'out'. A product without a category gets an empty
  // cell from the LEFT JOIN.
  out.add(kReportHeader);
  CsvLine line;
  std::int64_t rows = 0;
  const std::string warehouse = generated_warehouse_id(1);
  each_row(
      db,
      "SELECT p.sku,p.name,c.name,u.name,w.name,COALESCE(b.quantity,0) AS q,p.purchase_price,p.minimum_stock,"
      "p.reorder_threshold,CASE WHEN COALESCE(b.quantity,0)=0 THEN 'out' "
      "WHEN COALESCE(b.quantity,0)<p.minimum_stock THEN 'minimum' "
      "WHEN COALESCE(b.quantity,0)<=p.reorder_threshold THEN 'reorder' ELSE 'ok' END "
      "FROM products p JOIN units u ON u.id=p.unit_id LEFT JOIN categories c ON c.id=p.category_id "
      "CROSS JOIN warehouses w LEFT JOIN balances b ON b.product_id=p.id AND b.warehouse_id=w.id "
      "WHERE p.active=1 AND w.active=1 AND w.id=?1 ORDER BY p.name,w.name,p.id,w.id",
      {warehouse}, [&](sqlite3_stmt* row) {
        line.clear();
        for (int column : {0, 1, 2, 3, 4}) line.text(text_of(row, column), true);
        const std::int64_t quantity = sqlite3_column_int64(row, 5), price = sqlite3_column_int64(row, 6);
        line.fixed(quantity, 3);
        line.fixed(price, 2);
        // Quantity in thousandths times price in hundredths is in hundred-thousandths; adding 500
        // and dividing by 1000 rounds half up to hundredths for non-negative products. For
        // example, 1500 × 1999 = 2998500, +500 = 2999000, /1000 = 2999, written as "29.99".
        line.fixed((quantity * price + 500) / 1000, 2);
        line.fixed(sqlite3_column_int64(row, 7), 3);
        line.fixed(sqlite3_column_int64(row, 8), 3);
        line.text(text_of(row, 9), true);
        out.add(line.end());
        ++rows;
      });
  return rows;
}

std::int64_t ledger_csv(sqlite3* db, CsvTargets& out) {
  // Both date bounds are inclusive and compared as text. Rows come newest-inserted first by rowid.
  // Each join is inner, so a movement missing any joined row is left out.
  out.add(kLedgerHeader);
  CsvLine line;
  std::int64_t rows = 0;
  each_row(
      db,
      "SELECT d.date,d.reference,p.sku,p.name,w.name,un.name,m.kind,m.quantity,m.after_quantity,u.name,d.notes "
      "FROM movements m JOIN documents d ON d.id=m.document_id JOIN products p ON p.id=m.product_id "
      "JOIN units un ON un.id=p.unit_id JOIN warehouses w ON w.id=m.warehouse_id JOIN users u ON u.id=d.operator_id "
      "WHERE d.date>=?1 AND d.date<=?2 ORDER BY m.rowid DESC",
      {"2025-01-01", "2025-03-30"}, [&](sqlite3_stmt* row) {
        line.clear();
        for (int column : {0, 1, 2, 3, 4, 5, 6}) line.text(text_of(row, column), true);
        line.fixed(sqlite3_column_int64(row, 7), 3);
        line.fixed(sqlite3_column_int64(row, 8), 3);
        line.text(text_of(row, 9), true);
        line.text(text_of(row, 10), true);
        out.add(line.end());
        ++rows;
      });
  return rows;
}

// Inactive products are included too. Active is written as a bare integer, and the unit is given
// by its code, not its name.
std::int64_t catalog_csv(sqlite3* db, CsvTargets& out) {
  out.add(kCatalogHeader);
  CsvLine line;
  std::int64_t rows = 0;
  each_row(db,
           "SELECT p.sku,p.barcode,p.name,c.name,un.code,p.purchase_price,p.sale_price,p.minimum_stock,"
           "p.reorder_threshold,p.active,p.notes FROM products p LEFT JOIN categories c ON c.id=p.category_id "
           "JOIN units un ON un.id=p.unit_id ORDER BY p.name",
           {}, [&](sqlite3_stmt* row) {
             line.clear();
             for (int column : {0, 1, 2, 3, 4}) line.text(text_of(row, column), true);
             line.fixed(sqlite3_column_int64(row, 5), 2);
             line.fixed(sqlite3_column_int64(row, 6), 2);
             line.fixed(sqlite3_column_int64(row, 7), 3);
             line.fixed(sqlite3_column_int64(row, 8), 3);
             line.integer(sqlite3_column_int64(row, 9));
             line.text(text_of(row, 10), true);
             out.add(line.end());
             ++rows;
           });
  return rows;
}

// The rows as a JSON array of objects keyed by column name, keys in byte
// order as the engine's JSON objects keep them.
void json_rows(sqlite3* db, const std::string& sql, BufferedOutput& reply) {
  // Keys are gathered from the first row only and sorted as whole strings, quote and colon
  // included; every later row reuses that column order. An empty result gives "[]". Floats and
  // blobs are written as null.
  std::vector<std::pair<std::string, int>> keys;  // "\"name\":" and its column
  bool first_row = true;
  reply.append("[");
  each_row(db, sql, {}, [&](sqlite3_stmt* row) {
    if (first_row) {
      for (int column = 0; column < sqlite3_column_count(row); ++column)
        keys.emplace_back(std::string("\"") + sqlite3_column_name(row, column) + "\":", column);
      std::ranges::sort(keys);
    }
    reply.append(first_row ? "{" : ",{");
    first_row = false;
    bool first_key = true;
    for (const auto& [key, column] : keys) {
      if (!first_key) reply.append(",");
      first_key = false;
      reply.append(key);
      switch (sqlite3_column_type(row, column)) {
        case SQLITE_INTEGER: {
          char digits[24];
          const auto end = std::to_chars(digits, digits + sizeof digits, sqlite3_column_int64(row, column)).ptr;
          reply.append({digits, static_cast<std::size_t>(end - digits)});
          break;
        }
        case SQLITE_TEXT:
          reply.append("\"");
          reply.append_json_escaped(text_of(row, column));
          reply.append("\"");
          break;
        default: reply.append("null"); break;
      }
    }
    reply.append("}");
  });
  reply.append("]");
}

// The statements behind the dashboard, every row read.
void dashboard(sqlite3* db) {
  // Each value is fetched as text and dropped, so every value is converted and read, not merely
  // stepped over. Nothing goes to the reply.
  const std::string alerts =
      "SELECT * FROM (SELECT p.id AS product_id,p.sku,p.barcode,p.name,p.category_id,p.unit_id,u.name AS unit,"
      "p.purchase_price,p.minimum_stock,p.reorder_threshold,p.active,w.id AS warehouse_id,w.name AS warehouse,"
      "COALESCE(b.quantity,0) AS quantity,CASE WHEN COALESCE(b.quantity,0)=0 THEN 'out' "
      "WHEN COALESCE(b.quantity,0)<p.minimum_stock THEN 'minimum' "
      "WHEN COALESCE(b.quantity,0)<=p.reorder_threshold THEN 'reorder' ELSE 'ok' END AS alert "
      "FROM products p JOIN units u ON u.id=p.unit_id CROSS JOIN warehouses w LEFT JOIN balances b "
      "ON b.product_id=p.id AND b.warehouse_id=w.id WHERE p.active=1 AND w.active=1) "
      "WHERE alert<>'ok' ORDER BY name,warehouse,product_id,warehouse_id LIMIT 20";
  for (const std::string& sql :
       {std::string("SELECT b.quantity,p.purchase_price FROM balances b JOIN products p ON p.id=b.product_id "
                    "JOIN warehouses w ON w.id=b.warehouse_id WHERE p.active=1 AND w.active=1"),
        std::string("SELECT count(*),sum(quantity=0),sum(quantity<minimum_stock OR quantity<=reorder_threshold) "
                    "FROM (SELECT p.minimum_stock,p.reorder_threshold,COALESCE(sum(b.quantity),0) AS quantity "
                    "FROM products p LEFT JOIN balances b ON b.product_id=p.id WHERE p.active=1 GROUP BY p.id)"),
        std::string("SELECT m.*,p.name,w.name,d.reference,d.date FROM movements m JOIN products p ON "
                    "p.id=m.product_id JOIN warehouses w ON w.id=m.warehouse_id JOIN documents d ON "
                    "d.id=m.document_id ORDER BY m.rowid DESC LIMIT 10"),
        std::string("SELECT warehouse_id,sum(quantity>0),sum(quantity) FROM balances GROUP BY warehouse_id"),
        alerts}) {
    each_row(db, sql, {}, [](sqlite3_stmt* row) {
      for (int column = 0; column < sqlite3_column_count(row); ++column) (void)sqlite3_column_text(row, column);
    });
  }
}

// The audit row the engine writes for each file it exports, committed on its
// own once the file is on the disk, under an id of the engine's shape.
void record_export(sqlite3* db, const char* action) {
  // The generator is seeded once per process and shared by every call. a is drawn in its own
  // statement because the order in which arguments are evaluated is unspecified; this way the
  // first draw is always the first argument. The insert runs in autocommit, so it commits by
  // itself, with an empty entity_id.
  static std::mt19937_64 random{std::random_device{}()};
  const std::uint64_t a = random();
  const std::string id = uuid_from(a, random());
  each_row(db, "INSERT INTO audit_logs(id,actor_id,action,entity_id) VALUES(?1,?2,?3,'')",
           {id, kGeneratedOperatorId, action}, [](sqlite3_stmt*) {});
}

void append_count(BufferedOutput& reply, std::int64_t count) {
  char digits[24];
  reply.append({digits, static_cast<std::size_t>(std::to_chars(digits, digits + sizeof digits, count).ptr - digits)});
}

}  // namespace

const char* plain_work_file(PlainWork work) {
  switch (work) {
    case PlainWork::stock_report_csv: return "commercial.csv";
    case PlainWork::ledger_csv: return "ledger.csv";
    case PlainWork::catalog_csv: return "products.csv";
    case PlainWork::stock_csv_file: return "stock.csv";
    default: return "";
  }
}

sqlite3* open_plain_database(const std::filesystem::path& database) {
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(database.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK ||
      sqlite3_busy_timeout(db, 5000) != SQLITE_OK ||
      sqlite3_exec(db, "PRAGMA foreign_keys=ON; PRAGMA synchronous=FULL; PRAGMA journal_mode=WAL;", nullptr, nullptr,
                   nullptr) != SQLITE_OK) {
    sqlite3_close_v2(db);
    throw std::runtime_error("cannot open " + database.string());
  }
  return db;
}

// The reply is {"ok": followed by the work's value and then "}\n". The file exists only for works
// with a file name, which all the cases that use file have.
void run_plain_work(sqlite3* db, PlainWork work, const std::filesystem::path& out, int reply_fd) {
  BufferedOutput reply(reply_fd);
  reply.append("{\"ok\":");
  std::optional<SyncedFile> file;
  if (*plain_work_file(work) != '\0') file.emplace(out / plain_work_file(work));
  CsvTargets targets{file ? &*file : nullptr, nullptr};
  switch (work) {
    case PlainWork::stock_report_csv:
    case PlainWork::ledger_csv:
    case PlainWork::catalog_csv: {
      // The CSV goes to the file and into the reply together; the reply ends
      // once the file is on the disk.
      reply.append("{\"csv\":\"");
      // The reply target is set before the CSV's header is written, so the header goes to both
      // targets. The audit row is written only once close_synced returns, so a failed sync throws
      // before anything is recorded. All three CSVs record COMMERCIAL_EXPORTED.
      targets.reply = &reply;
      const std::int64_t rows = work == PlainWork::stock_report_csv ? stock_report_csv(db, targets)
                                : work == PlainWork::ledger_csv     ? ledger_csv(db, targets)
                                                                    : catalog_csv(db, targets);
      file->close_synced();
      record_export(db, "COMMERCIAL_EXPORTED");
      reply.append("\",\"rows\":");
      append_count(reply, rows);
      reply.append("}");
      break;
    }
    // Here the file alone gets the CSV, and the reply line is {"ok":{"ok":true}}.
    case PlainWork::stock_csv_file:
      plain_stock_csv(db, file->output(), false);
      file->close_synced();
      record_export(db, "REPORT_EXPORTED");
      reply.append("{\"ok\":true}");
      break;
    case PlainWork::stock_csv_reply:
      reply.append("{\"csv\":\"");
      // plain_stock_csv escapes the bytes itself when asked, so they go straight into the reply's
      // JSON string.
      plain_stock_csv(db, reply, true);
      reply.append("\"}");
      break;
    case PlainWork::stock_rows_json: plain_stock_rows_json(db, reply); break;
    case PlainWork::movement_rows_json: json_rows(db, movement_rows_sql(), reply); break;
    case PlainWork::dashboard:
      dashboard(db);
      reply.append("{\"ok\":true}");
      break;
  }
  reply.append("}\n");
  reply.flush();
}

}  // namespace depot::bench
