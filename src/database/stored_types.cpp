#include "database/stored_types.hpp"

#include <string>
#include <vector>

#include "database/sql_fragments.hpp"
#include "database/validate_database.hpp"

namespace depot::database {

namespace {

// The condition that holds for a row with one value of a storage class other
// than its column's; empty for a table with no typed column.
DbResult<std::string> misfit_condition(Connection& reference, const std::string& table) {
  auto columns = reference.prepare("SELECT name,type,\"notnull\" FROM pragma_table_info(?1)");
  if (!columns) return std::unexpected(columns.error());
  if (auto bound = columns->bind_text(1, table); !bound) return std::unexpected(bound.error());
  std::string condition;
  for (;;) {
    auto row = columns->step();
    if (!row) return std::unexpected(row.error());
    if (!*row) break;
    const std::string declared = columns->column_text(1);
    const char* storage = declared == "INTEGER" ? "'integer'" : declared == "TEXT" ? "'text'" : nullptr;
    if (storage == nullptr) continue;
    const std::string allowed = columns->column_int(2) != 0 ? storage : std::string(storage) + ",'null'";
    if (!condition.empty()) condition += " OR ";
    condition += "typeof(" + sql_quoted_name(columns->column_text(0)) + ") NOT IN(" + allowed + ")";
  }
  return condition;
}

DbResult<std::vector<std::string>> table_names(Connection& reference) {
  auto tables = reference.prepare("SELECT name FROM sqlite_master WHERE type='table' ORDER BY name");
  if (!tables) return std::unexpected(tables.error());
  std::vector<std::string> names;
  for (;;) {
    auto row = tables->step();
    if (!row) return std::unexpected(row.error());
    if (!*row) break;
    names.push_back(tables->column_text(0));
  }
  return names;
}

}  // namespace

Result<void> check_stored_types(Connection& checked, Connection& reference) {
  auto tables = table_names(reference);
  if (!tables) return fail("STORAGE_ERROR");
  for (const std::string& table : *tables) {
    auto condition = misfit_condition(reference, table);
    if (!condition) return fail("STORAGE_ERROR");
    if (condition->empty()) continue;
    // Not through the statement cache: these run once per check and would
    // only push the engine's own statements out.
    auto misfit =
        checked.prepare("SELECT EXISTS(SELECT 1 FROM " + sql_quoted_name(table) + " WHERE " + *condition + ")");
    if (!misfit) return fail(check_failure(misfit.error(), "INVALID_BACKUP"));
    auto row = misfit->step();
    if (!row) return fail(check_failure(row.error(), "INVALID_BACKUP"));
    if (!*row || misfit->column_int(0) != 0) return fail("INVALID_BACKUP");
  }
  return {};
}

}  // namespace depot::database
