#include "engine/catalog_queries.hpp"

namespace depot {

Result<database::Transaction> begin_immediate(database::Connection& connection) {
  return mapped(database::Transaction::begin(connection, database::TransactionMode::immediate));
}

Result<void> commit(database::Transaction& transaction) { return mapped(transaction.commit()); }

Result<int> execute_statement(database::Connection& connection, const std::string& sql,
                              const std::vector<database::SqlValue>& values) {
  auto statement = DEPOT_TRY(mapped(connection.cached(sql)));
  DEPOT_TRY_VOID(mapped(statement->bind_all(values)));
  DEPOT_TRY_VOID(mapped(statement->run()));
  return connection.changes();
}

}  // namespace depot
