/*
 * Shared database steps of the engine: writing one audit row through the connection's statement
 * cache, collecting query results as a JSON array of row objects, and checking that a catalogue
 * record is still active. query_json passes a JsonRows sink to query_rows. JsonRows stores the
 * column names in columns and then turns each row into an object keyed by those names, so columns
 * must be called before any row.
 */
#include <algorithm>
#include <array>

#include "database/row_mapping.hpp"
#include "database/single_row.hpp"
#include "engine/helpers.hpp"
#include "engine/row_sink.hpp"
#include "engine/storage_error.hpp"

namespace depot {

namespace {

using database::RecordTable;

// The catalogue tables whose records can be archived, by name.
constexpr std::array<std::pair<std::string_view, RecordTable>, 8> kActiveTables = {{
    {"roles", RecordTable::roles},
    {"users", RecordTable::users},
    {"categories", RecordTable::categories},
    {"units", RecordTable::units},
    {"warehouses", RecordTable::warehouses},
    {"suppliers", RecordTable::suppliers},
    {"clients", RecordTable::clients},
    {"products", RecordTable::products},
}};

// Every row as a JSON object keyed by column name.
class JsonRows : public RowSink {
 public:
  // Records the column names in result order; row maps every value by position against this list.
  Result<void> columns(const database::Statement& statement) override {
    for (int i = 0; i < statement.column_count(); ++i) names_.push_back(statement.column_name(i));
    return {};
  }
  Result<void> row(const database::Statement& statement) override {
    auto object = database::row_to_json_object(names_, statement);
    // A row that row_to_json_object cannot map is reported as a storage failure, and nothing is
    // appended for it.
    if (!object) return storage_failure(object.error());
    rows.push_back(std::move(*object));
    return {};
  }
  Json rows = Json::array();

 private:
  std::vector<std::string> names_;
};

}  // namespace

Result<void> write_audit(database::Connection& connection, std::string_view actor_id, std::string_view action,
                         std::string_view entity_id) {
  const std::string id = DEPOT_TRY(new_id());
  auto statement = connection.cached("INSERT INTO audit_logs(id,actor_id,action,entity_id) VALUES(?1,?2,?3,?4)");
  if (!statement) return storage_failure(statement.error());
  auto& insert = **statement;
  // Binds the four placeholders in order, with the generated id first, then the caller's texts;
  // the first bind failure returns before the insert runs.
  for (auto [index, text] : {std::pair{1, std::string_view(id)}, {2, actor_id}, {3, action}, {4, entity_id}}) {
    if (auto bound = insert.bind_text(index, text); !bound) return storage_failure(bound.error());
  }
  if (auto done = insert.run(); !done) return storage_failure(done.error());
  return {};
}

EngineResult query_json(database::Connection& connection, const std::string& sql,
                        const std::vector<database::SqlValue>& params) {
  JsonRows rows;
  DEPOT_TRY_VOID(query_rows(connection, sql, params, rows));
  return std::move(rows.rows);
}

Result<void> check_active_reference(database::Connection& connection, std::string_view table, std::string_view id) {
  // Only the eight names in kActiveTables pass; query_reference_active receives the matching enum
  // value, not the caller's text.
  auto found = std::ranges::find(kActiveTables, table, &std::pair<std::string_view, RecordTable>::first);
  if (found == kActiveTables.end()) return fail("STORAGE_ERROR");
  auto active = database::query_reference_active(connection, found->second, id);
  if (!active) return storage_failure(active.error());
  // A query that succeeds but finds no active record is INACTIVE_REFERENCE, which keeps it apart
  // from a storage failure.
  if (!*active) return fail("INACTIVE_REFERENCE");
  return {};
}

}  // namespace depot
