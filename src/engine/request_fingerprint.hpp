#pragma once
#include <string>

#include "engine/stock_document.hpp"
#include "lib/result.hpp"

namespace depot {

// SHA-256 of the document's compact serialisation as 64 lower-case hex
// digits; the same content always gives the same text, whatever the key order
// or spacing of the request. INVALID_INPUT when it cannot be serialised.
Result<std::string> request_fingerprint(const Document& document);

}  // namespace depot
