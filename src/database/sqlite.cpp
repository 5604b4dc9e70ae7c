/*
 * Wraps SQLite handles in move-only owners and turns each failing return code into a DbError
 * value. Connection owns the database handle, an LRU cache of prepared statements shared with
 * CachedStatement leases, and a heap-held clock that SQLite's trace and progress callbacks read.
 * Statement owns one prepared statement and reads error text through the handle it was prepared
 * on. Transaction and Savepoint run SQL through a Connection pointer, so the connection must
 * outlive them, and both roll back when they end without a commit or release.
 */
#include "database/sqlite.hpp"

#include <sqlite3.h>

#include <cstring>

namespace depot::database {

namespace {

DbError error_of(sqlite3* db, int rc) {
  // The connection's own message and extended code carry the detail of its last failure; with no
  // handle, only the generic text of `rc` is available.
  const char* message = db != nullptr ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
  int code = db != nullptr ? sqlite3_extended_errcode(db) : rc;
  return DbError{true, code, message != nullptr ? message : ""};
}

}  // namespace

// --- Statement ---------------------------------------------------------------

Statement::Statement(Statement&& other) noexcept : stmt_(other.stmt_), db_(other.db_) {
  // A null handle makes the moved-from destructor's sqlite3_finalize a no-op.
  other.stmt_ = nullptr;
}

Statement& Statement::operator=(Statement&& other) noexcept {
  if (this != &other) {
    // The statement held until now is finalized before the other one is taken over.
    sqlite3_finalize(stmt_);
    stmt_ = other.stmt_;
    db_ = other.db_;
    other.stmt_ = nullptr;
  }
  return *this;
}

Statement::~Statement() { sqlite3_finalize(stmt_); }

DbError Statement::last_error() const { return error_of(db_, SQLITE_ERROR); }

int Statement::parameter_count() const { return sqlite3_bind_parameter_count(stmt_); }
int Statement::column_count() const { return sqlite3_column_count(stmt_); }

std::string Statement::column_name(int index) const {
  const char* name = sqlite3_column_name(stmt_, index);
  return name != nullptr ? name : "";
}

DbResult<void> Statement::bind_text(int index, std::string_view text) {
  if (sqlite3_bind_text64(stmt_, index, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8) != SQLITE_OK)
    return std::unexpected(last_error());
  return {};
}

DbResult<void> Statement::bind_int(int index, std::int64_t value) {
  if (sqlite3_bind_int64(stmt_, index, value) != SQLITE_OK) return std::unexpected(last_error());
  return {};
}

DbResult<void> Statement::bind_null(int index) {
  if (sqlite3_bind_null(stmt_, index) != SQLITE_OK) return std::unexpected(last_error());
  return {};
}

DbResult<void> Statement::bind(int index, const SqlValue& value) {
  if (std::holds_alternative<std::int64_t>(value)) return bind_int(index, std::get<std::int64_t>(value));
  if (std::holds_alternative<std::string>(value)) return bind_text(index, std::get<std::string>(value));
  return bind_null(index);
}

DbResult<void> Statement::bind_all(const std::vector<SqlValue>& values) {
  // The count is checked before any bind, so three values for "?1,?2" bind nothing.
  if (static_cast<int>(values.size()) != parameter_count())
    return std::unexpected(DbError::access("parameter count mismatch"));
  for (std::size_t i = 0; i < values.size(); ++i) {
    // Binding stops at the first failure; parameters bound before it keep their values until
    // reset.
    if (auto r = bind(static_cast<int>(i + 1), values[i]); !r) return r;
  }
  return {};
}

DbResult<bool> Statement::step() {
  int rc = sqlite3_step(stmt_);
  if (rc == SQLITE_ROW) return true;
  if (rc == SQLITE_DONE) return false;
  // Any other code is a failure, such as SQLITE_INTERRUPT when the statement clock's progress
  // handler stops a statement.
  return std::unexpected(error_of(db_, rc));
}

DbResult<void> Statement::run() {
  // Rows are stepped over and dropped until SQLITE_DONE.
  for (;;) {
    auto row = step();
    if (!row) return std::unexpected(row.error());
    if (!*row) return {};
  }
}

void Statement::reset() {
  sqlite3_reset(stmt_);
  // Clearing the bindings sets every parameter back to NULL, so a reused cached statement keeps no
  // value from its last user.
  sqlite3_clear_bindings(stmt_);
}

int Statement::column_type(int index) const { return sqlite3_column_type(stmt_, index); }

std::int64_t Statement::column_int(int index) const { return sqlite3_column_int64(stmt_, index); }

std::string Statement::column_text(int index) const { return std::string(column_text_view(index)); }

std::string_view Statement::column_text_view(int index) const {
  // The text is fetched before its byte count, so the count is that of the text form; a NULL
  // column gives an empty view.
  const auto* text = sqlite3_column_text(stmt_, index);
  int size = sqlite3_column_bytes(stmt_, index);
  return text != nullptr ? std::string_view(reinterpret_cast<const char*>(text), static_cast<std::size_t>(size))
                         : std::string_view();
}

CachedStatement::~CachedStatement() {
  // A moved-from lease holds no statement and resets nothing.
  if (stmt_) stmt_->reset();
}

// --- Connection --------------------------------------------------------------

Connection::Connection(Connection&& other) noexcept
    : db_(other.db_),
      statement_clock_(std::move(other.statement_clock_)),
      lru_(std::move(other.lru_)),
      cache_index_(std::move(other.cache_index_)) {
  other.db_ = nullptr;
}

Connection& Connection::operator=(Connection&& other) noexcept {
  if (this != &other) {
    // This connection's own handle and cache are released before the other's are adopted.
    close();
    db_ = other.db_;
    statement_clock_ = std::move(other.statement_clock_);
    lru_ = std::move(other.lru_);
    cache_index_ = std::move(other.cache_index_);
    other.db_ = nullptr;
  }
  return *this;
}

Connection::~Connection() { close(); }

void Connection::close() {
  // Cached statements are dropped before the handle closes; sqlite3_close_v2 defers the real close
  // while a statement still held by a lease remains unfinalized.
  clear_cache();
  if (db_ != nullptr) {
    sqlite3_close_v2(db_);
    db_ = nullptr;
  }
  // The clock is freed only after the handle is closed, because the registered callbacks point
  // into it.
  statement_clock_.reset();
}

DbResult<Connection> Connection::open(const std::string& path, int flags, const char* vfs) {
  sqlite3* db = nullptr;
  int rc = sqlite3_open_v2(path.c_str(), &db, flags, vfs);
  if (rc != SQLITE_OK) {
    DbError error = error_of(db, rc);
    // sqlite3_open_v2 can hand back a handle even when it fails, so the error is read from it
    // first and only then is the handle closed.
    sqlite3_close_v2(db);
    return std::unexpected(error);
  }
  // Extended codes are needed so that is_storage_fault can tell SQLITE_IOERR_SHORT_READ apart from
  // other I/O errors.
  sqlite3_extended_result_codes(db, 1);
  return Connection(db);
}

DbError Connection::last_error() const { return error_of(db_, SQLITE_ERROR); }

DbResult<void> Connection::exec(const std::string& sql) {
  char* message = nullptr;
  int rc = sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &message);
  if (rc != SQLITE_OK) {
    DbError error{true, sqlite3_extended_errcode(db_), message != nullptr ? message : sqlite3_errstr(rc)};
    // The message sqlite3_exec allocated is copied into the error first and only then freed.
    sqlite3_free(message);
    return std::unexpected(error);
  }
  return {};
}

DbResult<Statement> Connection::prepare(std::string_view sql) {
  sqlite3_stmt* stmt = nullptr;
  // The explicit length lets a view without a terminator be prepared; any text after the first
  // statement is ignored.
  int rc = sqlite3_prepare_v2(db_, sql.data(), static_cast<int>(sql.size()), &stmt, nullptr);
  if (rc != SQLITE_OK) return std::unexpected(error_of(db_, rc));
  // SQL holding only whitespace or comments prepares without error to a null statement.
  if (stmt == nullptr) return std::unexpected(DbError::access("empty statement"));
  return Statement(stmt, db_);
}

DbResult<CachedStatement> Connection::cached(const std::string& sql) {
  if (auto it = cache_index_.find(sql); it != cache_index_.end()) {
    // A hit moves its entry to the front; splice keeps list iterators valid, so the index entry
    // still points at it.
    lru_.splice(lru_.begin(), lru_, it->second);
    return CachedStatement(lru_.front().second);
  }
  auto prepared = prepare(sql);
  if (!prepared) return std::unexpected(prepared.error());
  auto stmt = std::make_shared<Statement>(std::move(*prepared));
  lru_.emplace_front(sql, stmt);
  cache_index_[sql] = lru_.begin();
  // With capacity 16, preparing a 17th distinct text evicts the entry unused the longest.
  if (lru_.size() > kStatementCacheCapacity) {
    cache_index_.erase(lru_.back().first);
    lru_.pop_back();  // a lease still held keeps its statement alive
  }
  return CachedStatement(std::move(stmt));
}

void Connection::clear_cache() {
  cache_index_.clear();
  lru_.clear();
}

DbResult<void> Connection::set_busy_timeout(int milliseconds) {
  int rc = sqlite3_busy_timeout(db_, milliseconds);
  if (rc != SQLITE_OK) return std::unexpected(error_of(db_, rc));
  return {};
}

DbResult<void> Connection::distrust_schema() {
  int rc = sqlite3_db_config(db_, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
  // Trusted schema is switched off only when defensive mode was accepted.
  if (rc == SQLITE_OK) rc = sqlite3_db_config(db_, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
  if (rc != SQLITE_OK) return std::unexpected(error_of(db_, rc));
  return {};
}

void Connection::limit_statement_time(std::chrono::milliseconds limit) {
  // A new clock replaces the previous one; `began` counts from now until the first statement
  // starts.
  statement_clock_ = std::make_unique<StatementClock>(StatementClock{limit, std::chrono::steady_clock::now()});
  // A statement's clock starts when it begins to run; a trigger program
  // (whose text SQLite gives as "-- " and its name) runs within its statement.
  const auto began = [](unsigned, void* clock, void*, void* sql) {
    if (sql == nullptr || std::strncmp(static_cast<const char*>(sql), "--", 2) != 0)
      static_cast<StatementClock*>(clock)->began = std::chrono::steady_clock::now();
    return 0;
  };
  const auto overdue = [](void* clock) {
    const auto* c = static_cast<StatementClock*>(clock);
    // A nonzero return makes SQLite interrupt the running statement.
    return std::chrono::steady_clock::now() - c->began > c->limit ? 1 : 0;
  };
  // SQLITE_TRACE_STMT calls `began` as each statement starts, and also as each trigger program
  // starts, which the prefix check skips.
  sqlite3_trace_v2(db_, SQLITE_TRACE_STMT, began, statement_clock_.get());
  // Often enough that a statement whose every step is costly still ends
  // close to its limit; a look at the clock costs far less than 100 steps.
  constexpr int kInstructionsBetweenLooks = 100;
  sqlite3_progress_handler(db_, kInstructionsBetweenLooks, overdue, statement_clock_.get());
}

std::optional<std::chrono::milliseconds> Connection::statement_time_limit() const {
  if (!statement_clock_) return std::nullopt;
  return std::chrono::duration_cast<std::chrono::milliseconds>(statement_clock_->limit);
}

std::int64_t Connection::last_insert_rowid() const { return sqlite3_last_insert_rowid(db_); }
int Connection::changes() const { return sqlite3_changes(db_); }
// Autocommit is off only while an explicit transaction is open.
bool Connection::in_transaction() const { return db_ != nullptr && sqlite3_get_autocommit(db_) == 0; }

bool is_storage_fault(int result) {
  if (result == SQLITE_IOERR_SHORT_READ || result == SQLITE_IOERR_DELETE_NOENT) return false;
  // Masking with 0xff reduces an extended code to its primary code, so every SQLITE_IOERR_*
  // variant counts except the two excluded above.
  const int primary = result & 0xff;
  return primary == SQLITE_IOERR || primary == SQLITE_FULL || primary == SQLITE_NOMEM;
}

std::string sqlite_file_name(const std::filesystem::path& path) {
  std::error_code ec;
  // The error_code overload does not throw; an unresolvable path yields an empty name.
  auto absolute = std::filesystem::absolute(path, ec);
  return ec ? std::string() : absolute.string();
}

// --- Transaction and Savepoint ----------------------------------------------

DbResult<Transaction> Transaction::begin(Connection& connection, TransactionMode mode) {
  // BEGIN IMMEDIATE takes the write lock at once, whereas BEGIN waits until the first write.
  auto r = connection.exec(mode == TransactionMode::immediate ? "BEGIN IMMEDIATE" : "BEGIN");
  if (!r) return std::unexpected(r.error());
  return Transaction(connection);
}

Transaction::~Transaction() { rollback(); }

DbResult<void> Transaction::commit() {
  if (!open_) return std::unexpected(DbError::access("transaction already ended"));
  auto r = connection_->exec("COMMIT");
  if (!r) return r;  // still open: the destructor rolls back
  open_ = false;
  return {};
}

void Transaction::rollback() {
  if (!open_) return;
  // The flag is cleared first, so the rollback runs at most once.
  open_ = false;
  // SQLite may already have ended the transaction on some errors; a ROLLBACK then would only fail.
  if (connection_->in_transaction()) (void)connection_->exec("ROLLBACK");
}

DbResult<Savepoint> Savepoint::begin(Connection& connection, std::string name) {
  auto r = connection.exec("SAVEPOINT " + name);
  if (!r) return std::unexpected(r.error());
  return Savepoint(connection, std::move(name));
}

Savepoint::~Savepoint() { rollback(); }

DbResult<void> Savepoint::release() {
  if (!open_) return std::unexpected(DbError::access("savepoint already ended"));
  auto r = connection_->exec("RELEASE " + name_);
  // A failed release leaves the guard open, so its destructor still rolls back.
  if (!r) return r;
  open_ = false;
  return {};
}

void Savepoint::rollback() {
  if (!open_) return;
  // ROLLBACK TO undoes the changes but keeps the savepoint open, so RELEASE follows to remove it.
  open_ = false;
  (void)connection_->exec("ROLLBACK TO " + name_);
  (void)connection_->exec("RELEASE " + name_);
}

}  // namespace depot::database
