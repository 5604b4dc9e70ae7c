#include "engine/stock_queries.hpp"

namespace depot {

Result<void> execute_statement(database::Connection& connection, const std::string& sql,
                               const std::vector<database::SqlValue>& values) {
  auto statement = connection.cached(sql);
  if (!statement) return storage_failure(statement.error());
  if (auto bound = (*statement)->bind_all(values); !bound) return storage_failure(bound.error());
  if (auto done = (*statement)->run(); !done) return storage_failure(done.error());
  return {};
}

Result<bool> query_reference_taken(database::Connection& connection, std::string_view reference) {
  return mapped(database::query_exists(connection,
                                       "SELECT EXISTS(SELECT 1 FROM documents WHERE reference=?1) OR "
                                       "EXISTS(SELECT 1 FROM inventories WHERE reference=?1)",
                                       {std::string(reference)}));
}

}  // namespace depot
