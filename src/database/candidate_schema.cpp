#include "database/candidate_schema.hpp"

#include <algorithm>
#include <array>
#include <string_view>

#include "database/validate_database.hpp"

namespace depot::database {

namespace {

struct SqliteTable {
  std::string_view name;
  std::string_view sql;
  bool statistics;
};

// As SQLite writes them: the table AUTOINCREMENT keeps its counters in, and
// those ANALYZE keeps the planner's statistics in.
constexpr std::array<SqliteTable, 3> kSqliteTables = {{
    {"sqlite_sequence", "CREATE TABLE sqlite_sequence(name,seq)", false},
    {"sqlite_stat1", "CREATE TABLE sqlite_stat1(tbl,idx,stat)", true},
    {"sqlite_stat4", "CREATE TABLE sqlite_stat4(tbl,idx,neq,nlt,ndlt,sample)", true},
}};

const SqliteTable* sqlite_table(const StoredSchemaRow& row) {
  const auto found = std::ranges::find_if(kSqliteTables, [&](const SqliteTable& table) {
    return row.type == "table" && row.name == table.name && row.sql == table.sql;
  });
  return found == kSqliteTables.end() ? nullptr : &*found;
}

bool listed(const StoredSchemaRow& row, const std::vector<SchemaObject>& objects) {
  return std::ranges::any_of(objects, [&](const SchemaObject& object) {
    return row.type == object.type && row.name == object.name && row.sql == object.sql;
  });
}

}  // namespace

Result<std::vector<std::string>> check_candidate_schema(const StoredSchema& schema) {
  // Rows without a definition are the indexes SQLite makes for a table's
  // own keys: SQLite takes them as such or refuses the schema.
  std::vector<const StoredSchemaRow*> defined;
  for (const StoredSchemaRow& row : schema.rows) {
    if (!row.plain) return fail("INCOMPATIBLE_DATABASE");
    if (row.sql) defined.push_back(&row);
  }
  std::vector<std::string> statistics;
  std::erase_if(defined, [&](const StoredSchemaRow* row) {
    const SqliteTable* table = sqlite_table(*row);
    if (table != nullptr && table->statistics) statistics.emplace_back(table->name);
    return table != nullptr;
  });
  for (const std::int64_t version : {2, 1}) {
    auto reference = DEPOT_TRY(reference_database(version));
    auto objects = list_schema_objects(reference);
    if (!objects) return fail("STORAGE_ERROR");
    if (std::ranges::all_of(defined, [&](const StoredSchemaRow* row) { return listed(*row, *objects); }))
      return statistics;
  }
  return fail("INCOMPATIBLE_DATABASE");
}

}  // namespace depot::database
