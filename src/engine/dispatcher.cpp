#include "engine/dispatcher.hpp"

namespace depot {

EngineResult dispatch_operation(AppState& state, const std::optional<std::string>& token,
                                std::string_view operation, Json args) {
  (void)state;
  (void)token;
  (void)args;
  if (operation == "app.info") return Json{{"initialized", false}};
  return fail("UNKNOWN_OPERATION");
}

}  // namespace depot
