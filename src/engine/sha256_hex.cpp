/*
 * Hashes the bytes through the OpenSSL EVP interface and writes each digest byte as two lower-case
 * hex digits, high nibble first, so 0xA7 becomes "a7".
 */
#include "engine/sha256_hex.hpp"

#include <openssl/evp.h>

namespace depot {

Result<std::string> sha256_hex(std::string_view bytes) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int digest_length = 0;
  if (EVP_Digest(bytes.data(), bytes.size(), digest, &digest_length, EVP_sha256(), nullptr) != 1) {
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
