#pragma once
// Reading a query's rows one at a time, for figures summed as they go by
// rather than kept as JSON rows.
#include <string>
#include <vector>

#include "database/sqlite.hpp"
#include "engine/storage_error.hpp"
#include "lib/result.hpp"

namespace depot {

// Runs `sql` through the statement cache with ?1, ?2, ... bound to `params`
// and calls `each(statement)` for every row; the first failure, of the
// database or of `each` (a Result<void>), ends the reading.
template <class EachRow>
Result<void> for_each_row(database::Connection& connection, const std::string& sql,
                          const std::vector<database::SqlValue>& params, EachRow each) {
  auto statement = connection.cached(sql);
  if (!statement) return storage_failure(statement.error());
  auto& query = **statement;
  if (auto bound = query.bind_all(params); !bound) return storage_failure(bound.error());
  while (true) {
    auto has_row = query.step();
    if (!has_row) return storage_failure(has_row.error());
    if (!*has_row) return {};
    DEPOT_TRY_VOID(each(query));
  }
}

}  // namespace depot
