#pragma once
#include <string>
#include <type_traits>
#include <vector>

#include "database/sqlite.hpp"
#include "lib/result.hpp"

namespace depot {

// The one rule that turns a database failure into an error code.
Error map_storage_error(const database::DbError& error);

// A database failure as an std::unexpected carrying its mapped code.
inline std::unexpected<Error> storage_failure(const database::DbError& error) {
  return std::unexpected(map_storage_error(error));
}

// The value of a database result, or its mapped failure code.
template <class T>
Result<T> mapped(database::DbResult<T> result) {
  if (!result) return storage_failure(result.error());
  if constexpr (std::is_void_v<T>) {
    return {};
  } else {
    return std::move(*result);
  }
}

// Runs a statement that returns no rows, through the statement cache, with
// ?1, ?2, ... bound to `values`. Connection::changes() then tells how many
// rows it wrote.
Result<void> execute_statement(database::Connection& connection, const std::string& sql,
                               const std::vector<database::SqlValue>& values);

}  // namespace depot
