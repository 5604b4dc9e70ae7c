/*
 * Turns database failures into the engine's error codes, and runs statements that return no rows
 * through the connection's statement cache. Each step (preparing, binding, running) stops at its
 * first failure and returns that failure's mapped code.
 */
#include "engine/storage_error.hpp"

namespace depot {

Error map_storage_error(const database::DbError& error) {
  // A failure whose from_sqlite flag is false, or that has no message, is never matched by
  // substring.
  if (!error.from_sqlite || error.message.empty()) return "STORAGE_ERROR";
  // Case-sensitive, in this order: the first substring found decides.
  if (error.message.find("UNIQUE") != std::string::npos) return "DUPLICATE_REFERENCE";
  if (error.message.find("FOREIGN KEY") != std::string::npos) return "INVALID_REFERENCE";
  if (error.message.find("STOCK_CONFLICT") != std::string::npos) return "STOCK_CONFLICT";
  return "STORAGE_ERROR";
}

Result<void> execute_statement(database::Connection& connection, const std::string& sql,
                               const std::vector<database::SqlValue>& values) {
  auto statement = connection.cached(sql);
  if (!statement) return storage_failure(statement.error());
  if (auto bound = (*statement)->bind_all(values); !bound) return storage_failure(bound.error());
  if (auto done = (*statement)->run(); !done) return storage_failure(done.error());
  return {};
}

}  // namespace depot
