/*
 * Hashes the document's serialised text with SHA-256; a serialisation failure is passed on.
 */
#include "engine/request_fingerprint.hpp"

#include "engine/sha256_hex.hpp"

namespace depot {

Result<std::string> request_fingerprint(const Document& document) {
  const std::string text = DEPOT_TRY(serialize_document(document));
  return sha256_hex(text);
}

}  // namespace depot
