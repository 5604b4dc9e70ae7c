#pragma once
// products.delete: removes for good a product that has no history (no
// movement, no inventory line, no stock). Which tables can hold its history
// is asked of the database: every table with a foreign key to products.
#include <string>
#include <string_view>

#include "engine/session_user.hpp"
#include "lib/app_state.hpp"
#include "lib/result.hpp"

namespace depot {

// An SQL identifier in double quotes, each inner double quote doubled.
std::string quote_identifier(std::string_view identifier);

// Needs `confirmed` true and the product's `id`; replies {"ok": true}.
EngineResult delete_product(AppState& state, const SessionUser& user, const Json& args);

}  // namespace depot
