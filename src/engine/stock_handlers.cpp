#include <array>

#include "engine/handler_table.hpp"
#include "engine/stock_document.hpp"
#include "engine/stock_post.hpp"

namespace depot {

namespace {

// The dispatcher has read args as a Document already; reading it again here is
// cheap and keeps the handler signature common to every operation.
EngineResult post_handler(AppState& state, const SessionUser& user, const Json& args) {
  const Document document = DEPOT_TRY(read_document(args));
  return stock_post(state, user, document);
}

constexpr std::array<HandlerEntry, 1> kHandlers{{{"stock.post", post_handler}}};

}  // namespace

std::span<const HandlerEntry> stock_handlers() { return kHandlers; }

}  // namespace depot
