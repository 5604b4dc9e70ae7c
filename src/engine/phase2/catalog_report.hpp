#pragma once
// The catalogue report: every product, archived ones included, ordered by
// name, in the columns of the product import so that an export can be
// imported again.
#include "database/sqlite.hpp"
#include "engine/row_sink.hpp"
#include "lib/result.hpp"

namespace depot {

// {rows, total, summary: {}}. `ids`, when a non-empty array, keeps only the
// listed products (INVALID_INPUT above 1000 elements). No paging and no
// filters. EXPORT_LIMIT above 100000 products, exported or not. An export may
// hand the kept rows to `export_rows` as they are read (`rows` empty).
EngineResult catalog_report(database::Connection& connection, const Json& args, RowSink* export_rows = nullptr);

// The rows whose `id` equals an element of `ids` (a JSON string of the same
// text), in row order, each row once.
Json keep_listed_ids(const Json& rows, const Json& ids);

}  // namespace depot
