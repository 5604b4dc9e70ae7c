#pragma once
// Physical inventories of one warehouse: created with a snapshot of the
// expected quantities, counted as often as needed, then validated into one
// document of kind "inventory" that brings each balance to its count.
#include "engine/session_user.hpp"
#include "lib/app_state.hpp"
#include "lib/result.hpp"

namespace depot {

// args: warehouse_id, date, optional reference, category_id, product_id,
// notes. Reply {id}.
EngineResult inventory_create(AppState& state, const SessionUser& user, const Json& args);

// args: id, lines [{product_id, counted (null or 0..10^12), notes}].
// Reply {ok: true}.
EngineResult inventory_count(AppState& state, const SessionUser& user, const Json& args);

// args: id. Reply {id: the new document's id}.
EngineResult inventory_validate(AppState& state, const SessionUser& user, const Json& args);

// Every inventory with its warehouse's name, newest first.
EngineResult inventory_list(AppState& state, const SessionUser& user, const Json& args);

// The lines of one inventory with their product's name, sku, barcode and
// unit, ordered by product name. args: id.
EngineResult inventory_lines(AppState& state, const SessionUser& user, const Json& args);

}  // namespace depot
