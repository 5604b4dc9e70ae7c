#pragma once
// Small database steps of the catalogue operations, with failures mapped to
// error codes.
#include <string>
#include <type_traits>
#include <vector>

#include "database/sqlite.hpp"
#include "engine/storage_error.hpp"
#include "lib/result.hpp"

namespace depot {

// A database result with its failure mapped to an error code.
template <class T>
Result<T> mapped(database::DbResult<T> result) {
  if (!result) return storage_failure(result.error());
  if constexpr (std::is_void_v<T>) {
    return {};
  } else {
    return std::move(*result);
  }
}

// "BEGIN IMMEDIATE": the write lock is taken before the first read, so the
// checks and the write see the same data. Rolls back unless committed.
Result<database::Transaction> begin_immediate(database::Connection& connection);

Result<void> commit(database::Transaction& transaction);

// Runs one writing statement with ?1, ?2, ... bound to the values and
// returns the number of rows it changed.
Result<int> execute_statement(database::Connection& connection, const std::string& sql,
                              const std::vector<database::SqlValue>& values);

}  // namespace depot
