#pragma once
// The movement ledger: every stock movement with its product, unit,
// warehouse, document and operator, filtered by the ten list filters, newest
// first and paged, with entry and exit sums over all matching movements.
#include "database/sqlite.hpp"
#include "engine/row_sink.hpp"
#include "lib/result.hpp"

namespace depot {

// {rows, total, summary: {entries, exits}, unitMovements: [{unit, entries,
// exits}]}; INVALID_DATE / INVALID_INPUT for bad filters, EXPORT_LIMIT for an
// export of more than 100000 movements, or the mapped database failure. An
// export may hand its rows to `export_rows` as they are read: it then answers
// only {rows: [], total}.
EngineResult movement_ledger(database::Connection& connection, const Json& args, bool for_export,
                             RowSink* export_rows = nullptr);

}  // namespace depot
