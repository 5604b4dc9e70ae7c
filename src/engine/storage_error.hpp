#pragma once
#include <string>

#include "database/sqlite.hpp"
#include "lib/result.hpp"

namespace depot {

// The one rule that turns a database failure into an error code.
Error map_storage_error(const database::DbError& error);

// A database failure as an std::unexpected carrying its mapped code.
inline std::unexpected<Error> storage_failure(const database::DbError& error) {
  return std::unexpected(map_storage_error(error));
}

}  // namespace depot
