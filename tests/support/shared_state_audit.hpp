#pragma once
// Audit rows counted through the application state's lock, for tests that
// hand their state to SharedAppState.
#include <cstdint>
#include <string>

#include "database/single_row.hpp"
#include "lib/shared_state.hpp"

namespace depot::testing {

inline std::int64_t count_audit_rows(SharedAppState& shared, const std::string& action) {
  std::int64_t count = -1;
  shared.with_lock([&](AppState& state) {
    count = database::query_count(state.connection, "SELECT count(*) FROM audit_logs WHERE action=?1", {action})
                .value_or(-1);
  });
  return count;
}

}  // namespace depot::testing
