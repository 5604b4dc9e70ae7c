#pragma once
// The movement ledger: every stock movement with its product, unit,
// warehouse, document and operator, filtered by the ten list filters, newest
// first and paged, with entry and exit sums over all matching movements.
#include "database/sqlite.hpp"
#include "lib/result.hpp"

namespace depot {

// {rows, total, summary: {entries, exits}, unitMovements: [{unit, entries,
// exits}]}; INVALID_DATE / INVALID_INPUT for bad filters, EXPORT_LIMIT for an
// export of more than 100000 movements, or the mapped database failure.
EngineResult movement_ledger(database::Connection& connection, const Json& args, bool for_export);

}  // namespace depot
