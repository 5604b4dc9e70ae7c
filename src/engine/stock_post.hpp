#pragma once
#include "engine/session_user.hpp"
#include "engine/stock_document.hpp"
#include "lib/app_state.hpp"
#include "lib/result.hpp"

namespace depot {

// Posts one entry, exit, transfer or adjustment with its lines in one
// BEGIN IMMEDIATE transaction, all or nothing. A request_id already posted
// with the same content answers {id, reference, replayed: true} and writes
// nothing; with other content it is refused (INVALID_INPUT).
// Reply: {id, reference}.
EngineResult stock_post(AppState& state, const SessionUser& user, const Document& document);

}  // namespace depot
