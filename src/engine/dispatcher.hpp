#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "lib/app_state.hpp"
#include "lib/result.hpp"

namespace depot {

// The single entry of the engine: answers the sign-in operations itself,
// checks the session and the permission of every other operation, then runs
// its handler. The caller holds the application-state mutex.
EngineResult dispatch_operation(AppState& state, const std::optional<std::string>& token,
                                std::string_view operation, Json args);

// The same, answering the reply as its JSON text (as dump_json writes it):
// what the interface receives. The whole listings and the exports write that
// text straight from their rows.
Result<std::string> dispatch_operation_text(AppState& state, const std::optional<std::string>& token,
                                            std::string_view operation, Json args);

// The permission of an operation of the second dispatcher, or none for any
// other name.
std::optional<std::string_view> required_permission(std::string_view operation);

}  // namespace depot
