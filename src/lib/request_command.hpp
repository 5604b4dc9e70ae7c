#pragma once
#include <string>
#include <string_view>

#include "lib/result.hpp"
#include "lib/shared_state.hpp"

namespace depot {

// The reply of an interface command: `ok` with the JSON text of the value, or
// a rejection whose text is the bare error (a code or a password sentence),
// or the shell's own message when the arguments could not be decoded.
struct CommandReply {
  bool ok = false;
  std::string body;  // JSON text when ok, plain text otherwise
};

// `stock_request`: decodes {token, operation, args} from the page's JSON text,
// runs the operation under the state lock and serialises the reply. A text
// nested deeper than kMaxJsonNesting is refused with INVALID_JSON unread.
CommandReply handle_stock_request(SharedAppState& shared, std::string_view arguments_json);

// JSON text of a value; invalid UTF-8 is replaced, never thrown on.
std::string dump_json(const Json& value);

}  // namespace depot
