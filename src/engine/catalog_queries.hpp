#pragma once
// Small database steps of the catalogue operations, with failures mapped to
// error codes.
#include "database/sqlite.hpp"
#include "engine/storage_error.hpp"
#include "lib/result.hpp"

namespace depot {

// "BEGIN IMMEDIATE": the write lock is taken before the first read, so the
// checks and the write see the same data. Rolls back unless committed.
Result<database::Transaction> begin_immediate(database::Connection& connection);

Result<void> commit(database::Transaction& transaction);

}  // namespace depot
