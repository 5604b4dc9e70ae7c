/*
 * Wraps the transaction calls so their storage failures become Result error codes through mapped.
 */
#include "engine/catalog_queries.hpp"

namespace depot {

Result<database::Transaction> begin_immediate(database::Connection& connection) {
  return mapped(database::Transaction::begin(connection, database::TransactionMode::immediate));
}

Result<void> commit(database::Transaction& transaction) { return mapped(transaction.commit()); }

}  // namespace depot
