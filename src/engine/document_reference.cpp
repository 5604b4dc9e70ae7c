/*
 * Hands out references per kind and per year from the document_sequences table. The counter row is
 * first created at 1 if it is absent. Each loop pass reads the counter, advances it and pads the
 * number to at least six digits, and the first candidate that query_reference_taken reports as
 * free is returned.
 */
#include "engine/document_reference.hpp"

#include <array>
#include <cstdint>
#include <utility>

#include "engine/helpers.hpp"
#include "engine/stock_queries.hpp"

namespace depot {

namespace {

// A kind outside these five leaves the prefix empty and is refused with INVALID_INPUT.
constexpr std::array<std::pair<std::string_view, std::string_view>, 5> kPrefixes{{
    {"entry", "ENT"},
    {"exit", "SOR"},
    {"transfer", "TRF"},
    {"inventory", "INV"},
    {"adjustment", "AJU"},
}};

Result<std::int64_t> read_counter(database::Connection& connection, std::string_view prefix, std::string_view year) {
  const auto row = DEPOT_TRY(required_row(database::query_single_row<std::int64_t>(
      connection, "SELECT next FROM document_sequences WHERE prefix=?1 AND year=?2",
      {std::string(prefix), std::string(year)})));
  return std::get<0>(row);
}

}  // namespace

Result<std::string> next_document_reference(database::Connection& connection, std::string_view kind,
                                            std::string_view date) {
  DEPOT_TRY_VOID(check_date(date));
  std::string_view prefix;
  for (const auto& [known_kind, known_prefix] : kPrefixes) {
    // There is no break; because the kinds are distinct, at most one row matches.
    if (known_kind == kind) prefix = known_prefix;
  }
  if (prefix.empty()) return fail("INVALID_INPUT");
  const std::string_view year = date.substr(0, 4);

  const std::vector<database::SqlValue> counter{std::string(prefix), std::string(year)};
  DEPOT_TRY_VOID(
      execute_statement(connection, "INSERT INTO document_sequences VALUES(?1,?2,1) ON CONFLICT DO NOTHING", counter));
  // The counter moves past every number tried, free or taken, so a taken
  // number is never tried twice.
  for (;;) {
    // Read before the increment, so the number used is the value before next=next+1.
    const std::int64_t number = DEPOT_TRY(read_counter(connection, prefix, year));
    DEPOT_TRY_VOID(
        execute_statement(connection, "UPDATE document_sequences SET next=next+1 WHERE prefix=?1 AND year=?2", counter));
    std::string digits = std::to_string(number);
    // Pads to six digits, so 42 becomes "000042"; from 1000000 on, the number keeps all of its
    // digits.
    if (digits.size() < 6) digits.insert(0, 6 - digits.size(), '0');
    std::string candidate = std::string(prefix) + "-" + std::string(year) + "-" + digits;
    if (!DEPOT_TRY(query_reference_taken(connection, candidate))) return candidate;
  }
}

}  // namespace depot
