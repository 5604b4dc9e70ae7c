#pragma once
#include <string_view>

#include "lib/app_commands.hpp"

namespace depot {

// `stock_document`: decodes {token, args, action} from the page's JSON text
// and starts the document job; `reply` receives {"ok":true} or the error code
// once the job has ended (for a print: once its dialog is on its way).
void handle_stock_document(SharedAppState& shared, const CommandOrigin& origin, std::string_view arguments_json,
                           const CommandReplyFn& reply);

}  // namespace depot
