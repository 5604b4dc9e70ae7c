#include "engine/request_fingerprint.hpp"

#include <openssl/evp.h>

namespace depot {

Result<std::string> request_fingerprint(const Document& document) {
  const std::string text = DEPOT_TRY(serialize_document(document));
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int digest_length = 0;
  if (EVP_Digest(text.data(), text.size(), digest, &digest_length, EVP_sha256(), nullptr) != 1) {
    return fail("STORAGE_ERROR");
  }
  static constexpr char kHex[] = "0123456789abcdef";
  std::string hex;
  hex.reserve(digest_length * 2);
  for (unsigned int i = 0; i < digest_length; ++i) {
    hex += kHex[digest[i] >> 4];
    hex += kHex[digest[i] & 0x0F];
  }
  return hex;
}

}  // namespace depot
