#pragma once
#include <expected>
#include <string>
#include <utility>
#include <variant>

#include <nlohmann/json.hpp>

namespace depot {

using Json = nlohmann::json;

// A failure is one text: an upper snake case error code ("STOCK_CONFLICT") or
// one of the password rule's sentences. It is all the interface receives.
using Error = std::string;

template <class T>
using Result = std::expected<T, Error>;

// What every operation yields: a JSON value or one error text.
using EngineResult = Result<Json>;

// A reply already written as JSON text, byte for byte what dump_json makes of
// the value it stands for. The whole listings and the exports write their
// replies this way, straight from their rows, so that no JSON value of every
// row is held beside the text.
struct JsonText {
  std::string text;
};

// What a dispatcher hands back: a JSON value, or the JSON text of one.
using Reply = std::variant<Json, JsonText>;

inline std::unexpected<Error> fail(Error code) { return std::unexpected(std::move(code)); }

// Early return of the failure of an expression yielding Result<T>; evaluates to
// the value. (GNU statement expression, accepted by g++.)
#define DEPOT_TRY(expr)                                        \
  ({                                                           \
    auto depot_try_result_ = (expr);                           \
    if (!depot_try_result_) return std::unexpected(std::move(depot_try_result_.error())); \
    std::move(*depot_try_result_);                             \
  })

// Same for Result<void>.
#define DEPOT_TRY_VOID(expr)                                   \
  do {                                                         \
    auto depot_try_result_ = (expr);                           \
    if (!depot_try_result_) return std::unexpected(std::move(depot_try_result_.error())); \
  } while (0)

}  // namespace depot
