#pragma once
// A thin RAII layer over the SQLite C API: connections, prepared statements,
// a small LRU statement cache and a transaction guard. Failures are values
// carrying SQLite's own message, captured at the point of failure (before any
// rollback can overwrite it); the engine maps them to codes in one place.
#include <chrono>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace depot::database {

struct DbError {
  // True when SQLite reported the failure (then `message` is its text);
  // false for failures of this access layer (wrong parameter count, a column
  // of an unexpected type, no row where one was required, ...).
  bool from_sqlite = false;
  int code = 0;  // SQLite's extended result code, 0 for access-layer errors
  std::string message;

  static DbError access(std::string message) { return DbError{false, 0, std::move(message)}; }
};

template <class T>
using DbResult = std::expected<T, DbError>;

// Whether an SQLite result code tells of a failing disk, a full one or a
// lack of memory: a failure of the machine, not of the file. Reading past
// the end of a file (a short file is the file's own doing) and deleting a
// file that is not there are no such faults.
bool is_storage_fault(int result);

// A value bound to a positional parameter.
using SqlValue = std::variant<std::nullptr_t, std::int64_t, std::string>;

class Statement {
 public:
  Statement() = default;
  Statement(sqlite3_stmt* stmt, sqlite3* db) : stmt_(stmt), db_(db) {}
  Statement(Statement&& other) noexcept;
  Statement& operator=(Statement&& other) noexcept;
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  ~Statement();

  int parameter_count() const;
  int column_count() const;
  std::string column_name(int index) const;

  DbResult<void> bind(int index, const SqlValue& value);  // index from 1
  DbResult<void> bind_text(int index, std::string_view text);
  DbResult<void> bind_int(int index, std::int64_t value);
  DbResult<void> bind_null(int index);
  // Binds every value in order to ?1, ?2, ...; their number must equal the
  // statement's parameter count.
  DbResult<void> bind_all(const std::vector<SqlValue>& values);

  // One step: true when a row is available, false when done.
  DbResult<bool> step();
  // Steps until done (for statements that return no rows).
  DbResult<void> run();
  void reset();

  // Typed column readers: SQLite's type codes (SQLITE_INTEGER, ...).
  int column_type(int index) const;
  std::int64_t column_int(int index) const;
  std::string column_text(int index) const;  // raw bytes, as stored
  // The same bytes without a copy, valid until the next step or reset.
  std::string_view column_text_view(int index) const;

  sqlite3_stmt* handle() const { return stmt_; }

 private:
  DbError last_error() const;
  sqlite3_stmt* stmt_ = nullptr;
  sqlite3* db_ = nullptr;
};

// A statement borrowed from the connection's cache: it is reset and its
// bindings cleared when the lease ends, and stays cached for the next caller.
class CachedStatement {
 public:
  explicit CachedStatement(std::shared_ptr<Statement> stmt) : stmt_(std::move(stmt)) {}
  CachedStatement(CachedStatement&&) noexcept = default;
  CachedStatement& operator=(CachedStatement&&) noexcept = default;
  ~CachedStatement();
  Statement& operator*() const { return *stmt_; }
  Statement* operator->() const { return stmt_.get(); }

 private:
  std::shared_ptr<Statement> stmt_;
};

class Connection {
 public:
  static constexpr std::size_t kStatementCacheCapacity = 16;

  Connection() = default;
  Connection(Connection&& other) noexcept;
  Connection& operator=(Connection&& other) noexcept;
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;
  ~Connection();

  // sqlite3_open_v2 with the given flags, through the named file system
  // (SQLite's default when none). On failure the handle is closed.
  static DbResult<Connection> open(const std::string& path, int flags, const char* vfs = nullptr);

  bool is_open() const { return db_ != nullptr; }
  void close();

  // Runs a batch of statements (sqlite3_exec).
  DbResult<void> exec(const std::string& sql);
  // Prepares an uncached statement.
  DbResult<Statement> prepare(std::string_view sql);
  // Prepares through the LRU cache of up to 16 statements.
  DbResult<CachedStatement> cached(const std::string& sql);
  // Drops every cached statement (needed before closing or restoring).
  void clear_cache();

  DbResult<void> set_busy_timeout(int milliseconds);
  // For files that did not come from this program: defensive mode on (no
  // writable schema, no raw page edits) and the schema not trusted to call
  // functions with side effects.
  DbResult<void> distrust_schema();
  // Interrupts a statement still running `limit` after it began (its step
  // fails with SQLITE_INTERRUPT); the next statement has its own time.
  void limit_statement_time(std::chrono::milliseconds limit);
  // The limit set last, if any.
  std::optional<std::chrono::milliseconds> statement_time_limit() const;
  std::int64_t last_insert_rowid() const;
  int changes() const;
  bool in_transaction() const;

  sqlite3* handle() const { return db_; }
  DbError last_error() const;

 private:
  explicit Connection(sqlite3* db) : db_(db) {}
  struct StatementClock {
    std::chrono::steady_clock::duration limit;
    std::chrono::steady_clock::time_point began;
  };
  sqlite3* db_ = nullptr;
  // Read by SQLite's callbacks while the connection is open.
  std::unique_ptr<StatementClock> statement_clock_;
  // Most recently used at the front.
  std::list<std::pair<std::string, std::shared_ptr<Statement>>> lru_;
  std::unordered_map<std::string, decltype(lru_)::iterator> cache_index_;
};

// A file path as it must be handed to SQLite: made absolute, so no text is
// ever taken for a URI (Debian's SQLite parses "file:" names even when the
// open flags do not ask for it). Empty when the path cannot be resolved.
std::string sqlite_file_name(const std::filesystem::path& path);

enum class TransactionMode { deferred, immediate };

// Rolls back on destruction unless committed. SQLite's error of a failed
// statement inside stays in the DbError returned to the caller; the rollback
// here never overwrites it.
class Transaction {
 public:
  static DbResult<Transaction> begin(Connection& connection, TransactionMode mode);
  Transaction(Transaction&& other) noexcept : connection_(other.connection_), open_(other.open_) {
    other.open_ = false;
  }
  Transaction(const Transaction&) = delete;
  Transaction& operator=(const Transaction&) = delete;
  Transaction& operator=(Transaction&&) = delete;
  ~Transaction();
  DbResult<void> commit();
  void rollback();

 private:
  explicit Transaction(Connection& connection) : connection_(&connection) {}
  Connection* connection_;
  bool open_ = true;
};

// A savepoint guard, released on success and rolled back to on destruction.
class Savepoint {
 public:
  static DbResult<Savepoint> begin(Connection& connection, std::string name);
  Savepoint(Savepoint&& other) noexcept
      : connection_(other.connection_), name_(std::move(other.name_)), open_(other.open_) {
    other.open_ = false;
  }
  Savepoint(const Savepoint&) = delete;
  Savepoint& operator=(const Savepoint&) = delete;
  Savepoint& operator=(Savepoint&&) = delete;
  ~Savepoint();
  DbResult<void> release();
  void rollback();

 private:
  Savepoint(Connection& connection, std::string name) : connection_(&connection), name_(std::move(name)) {}
  Connection* connection_;
  std::string name_;
  bool open_ = true;
};

}  // namespace depot::database
