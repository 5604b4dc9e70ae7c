#pragma once
// The rows of a database file's schema table, read straight from its pages
// without SQLite: when SQLite loads a schema it runs some of what the file
// defines (it reads the statistics table through that table's own
// definition), so a file from outside has its schema looked at this way
// first. Only the schema table's b-tree is read, each page at most once, and
// a file that does not parse is refused rather than guessed at.
#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace depot::database {

// One row of the schema table; a value that is not text reads as nothing.
struct StoredSchemaRow {
  std::int64_t rowid = 0;
  std::optional<std::string> type;
  std::optional<std::string> name;
  std::optional<std::string> sql;
  // Whether `type`, `name` and `sql` each held text or NULL, as SQLite writes them.
  bool plain = true;
};

struct StoredSchema {
  std::uint32_t page_size = 0;
  // As SQLite counts them: the header's count when it is current, else the
  // file's length in pages.
  std::uint64_t page_count = 0;
  std::vector<StoredSchemaRow> rows;
};

enum class SchemaPagesFailure {
  unreadable,  // the file could not be read
  malformed,   // its header or schema pages do not parse, or hold what SQLite never writes
  oversized,   // a schema row larger than any definition this program writes
  too_large,   // the file, or the pages it counts, larger than the limit
};

// Reads the schema table of the database file at `path` (a settled file: no
// log beside it holds any of its pages). An empty file has an empty schema.
// Sizes are read as SQLite reads them; where SQLite's reading and the file
// format's text could part (a size SQLite would never write: a variable-length
// integer longer than its value needs, a payload or record header size in
// nine bytes), or where SQLite would refuse the schema (two rows with one
// rowid, two objects with one name), the file is malformed. The file and
// the pages it counts must each fit within `limit` bytes, which bounds what
// the walk holds.
std::expected<StoredSchema, SchemaPagesFailure> read_schema_pages(const std::filesystem::path& path,
                                                                  std::uint64_t limit);

}  // namespace depot::database
