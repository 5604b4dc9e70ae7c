#include "engine/document_reference.hpp"

#include <array>
#include <cstdint>
#include <utility>

#include "engine/helpers.hpp"
#include "engine/stock_queries.hpp"
#include "engine/storage_error.hpp"

namespace depot {

namespace {

constexpr std::array<std::pair<std::string_view, std::string_view>, 5> kPrefixes{{
    {"entry", "ENT"},
    {"exit", "SOR"},
    {"transfer", "TRF"},
    {"inventory", "INV"},
    {"adjustment", "AJU"},
}};

Result<void> run_on_counter(database::Connection& connection, const std::string& sql, std::string_view prefix,
                            std::string_view year) {
  auto statement = connection.cached(sql);
  if (!statement) return storage_failure(statement.error());
  auto& update = **statement;
  if (auto bound = update.bind_text(1, prefix); !bound) return storage_failure(bound.error());
  if (auto bound = update.bind_text(2, year); !bound) return storage_failure(bound.error());
  if (auto done = update.run(); !done) return storage_failure(done.error());
  return {};
}

Result<std::int64_t> read_counter(database::Connection& connection, std::string_view prefix, std::string_view year) {
  auto statement = connection.cached("SELECT next FROM document_sequences WHERE prefix=?1 AND year=?2");
  if (!statement) return storage_failure(statement.error());
  auto& query = **statement;
  if (auto bound = query.bind_text(1, prefix); !bound) return storage_failure(bound.error());
  if (auto bound = query.bind_text(2, year); !bound) return storage_failure(bound.error());
  auto has_row = query.step();
  if (!has_row) return storage_failure(has_row.error());
  if (!*has_row) return fail("STORAGE_ERROR");
  return query.column_int(0);
}

}  // namespace

Result<std::string> next_document_reference(database::Connection& connection, std::string_view kind,
                                            std::string_view date) {
  DEPOT_TRY_VOID(check_date(date));
  std::string_view prefix;
  for (const auto& [known_kind, known_prefix] : kPrefixes) {
    if (known_kind == kind) prefix = known_prefix;
  }
  if (prefix.empty()) return fail("INVALID_INPUT");
  const std::string_view year = date.substr(0, 4);

  DEPOT_TRY_VOID(
      run_on_counter(connection, "INSERT INTO document_sequences VALUES(?1,?2,1) ON CONFLICT DO NOTHING", prefix, year));
  // The counter moves past every number tried, free or taken, so a taken
  // number is never tried twice.
  for (;;) {
    const std::int64_t number = DEPOT_TRY(read_counter(connection, prefix, year));
    DEPOT_TRY_VOID(run_on_counter(connection, "UPDATE document_sequences SET next=next+1 WHERE prefix=?1 AND year=?2",
                                  prefix, year));
    std::string digits = std::to_string(number);
    if (digits.size() < 6) digits.insert(0, 6 - digits.size(), '0');
    std::string candidate = std::string(prefix) + "-" + std::string(year) + "-" + digits;
    if (!DEPOT_TRY(query_reference_taken(connection, candidate))) return candidate;
  }
}

}  // namespace depot
