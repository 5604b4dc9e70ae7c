/*
 * Rebuilds a validated candidate file inside the empty main database of `into`. The definitions
 * come from a reference database built for the schema version, never from the candidate's own
 * schema. The candidate is attached as "candidate". In one transaction each table is made and
 * filled, then indexes, triggers and views are made, then application_id and user_version are
 * copied. The candidate is detached whether the rebuild succeeded or not.
 */
#include "database/rewrite_copy.hpp"

#include <string>
#include <vector>

#include "database/sql_fragments.hpp"
#include "database/untouched_file.hpp"
#include "database/validate_database.hpp"
#include "engine/storage_error.hpp"

namespace depot::database {

namespace {

struct Definition {
  std::string type;
  std::string name;
  std::string sql;
};

// Every object with a definition, in the order it was created.
DbResult<std::vector<Definition>> definitions(Connection& reference) {
  auto statement = reference.prepare(
      "SELECT type,name,sql FROM sqlite_master WHERE sql IS NOT NULL AND name NOT LIKE 'sqlite_%' ORDER BY rowid");
  if (!statement) return std::unexpected(statement.error());
  std::vector<Definition> found;
  for (;;) {
    auto row = statement->step();
    if (!row) return std::unexpected(row.error());
    if (!*row) return found;
    found.push_back({statement->column_text(0), statement->column_text(1), statement->column_text(2)});
  }
}

// "rowid,a,b,...": the row id first unless the table names it itself
// (an INTEGER PRIMARY KEY column), then every column.
DbResult<std::string> copied_columns(Connection& reference, const std::string& table) {
  auto columns = reference.prepare("SELECT name,type,pk FROM pragma_table_info(?1)");
  if (!columns) return std::unexpected(columns.error());
  if (auto bound = columns->bind_text(1, table); !bound) return std::unexpected(bound.error());
  std::vector<std::string> names;
  int key_columns = 0;
  bool integer_key = false;
  for (;;) {
    auto row = columns->step();
    if (!row) return std::unexpected(row.error());
    if (!*row) break;
    names.push_back(sql_quoted_name(columns->column_text(0)));
    // A pk above zero marks a primary-key column. The key counts as an integer key only when its
    // declared type is exactly "INTEGER".
    if (columns->column_int(2) > 0) {
      ++key_columns;
      integer_key = columns->column_text(1) == "INTEGER";
    }
  }
  // For (id INTEGER PRIMARY KEY, name TEXT) this gives "id","name", because id already is the row
  // id. For (code TEXT PRIMARY KEY, v) it gives rowid,"code","v".
  if (key_columns != 1 || !integer_key) names.insert(names.begin(), "rowid");
  return sql_list(names);
}

DbResult<void> copy_rows(Connection& reference, Connection& into, const std::string& table) {
  auto columns = copied_columns(reference, table);
  if (!columns) return std::unexpected(columns.error());
  const std::string name = sql_quoted_name(table);
  // The row id is listed among the copied columns, so every row keeps its id. Ordering by it
  // inserts the rows in their original order.
  return into.exec("INSERT INTO main." + name + "(" + *columns + ") SELECT " + *columns + " FROM candidate." + name +
                   " ORDER BY rowid");
}

DbResult<void> copy_header_values(Connection& into) {
  for (const char* pragma : {"application_id", "user_version"}) {
    auto value = into.prepare(std::string("PRAGMA candidate.") + pragma);
    if (!value) return std::unexpected(value.error());
    auto row = value->step();
    if (!row) return std::unexpected(row.error());
    const std::int64_t number = *row ? value->column_int(0) : 0;
    if (auto set = into.exec(std::string("PRAGMA main.") + pragma + "=" + std::to_string(number)); !set) return set;
  }
  return {};
}

DbResult<void> rebuild(Connection& reference, Connection& into) {
  auto objects = definitions(reference);
  if (!objects) return std::unexpected(objects.error());
  // Indexes are built once their table is full, and triggers made last, so
  // that copying the ledger fires none of them.
  for (const char* type : {"table", "index", "trigger", "view"}) {
    for (const Definition& object : *objects) {
      if (object.type != type) continue;
      if (auto made = into.exec(object.sql); !made) return made;
      // Rows are copied as soon as their table exists, before any index or trigger of it has been
      // made.
      if (object.type == "table") {
        if (auto copied = copy_rows(reference, into, object.name); !copied) return copied;
      }
    }
  }
  return copy_header_values(into);
}

}  // namespace

Result<void> rewrite_copy(const std::filesystem::path& path, std::int64_t version, Connection& into) {
  Connection reference = DEPOT_TRY(reference_database(version));
  const std::string name = sqlite_file_name(path);
  // Only an absolute file name is attached. A relative name, or one that cannot be given to
  // SQLite, fails here.
  if (name.empty() || name.front() != '/') return fail("STORAGE_ERROR");
  DEPOT_TRY_VOID(mapped(into.exec("ATTACH '" + untouched_file_uri(name) + "' AS candidate")));
  // The rebuild runs in a lambda, so DETACH below is reached after a commit, after a failed BEGIN
  // and after a rollback alike.
  auto rebuilt = [&]() -> DbResult<void> {
    if (auto began = into.exec("BEGIN"); !began) return began;
    if (auto done = rebuild(reference, into); !done) {
      (void)into.exec("ROLLBACK");
      return done;
    }
    return into.exec("COMMIT");
  }();
  (void)into.exec("DETACH candidate");
  return mapped(rebuilt);
}

}  // namespace depot::database
