/*
 * Makes random version 4 UUID ids as lowercase hyphenated 8-4-4-4-12 text, and recognizes exactly
 * that text form.
 */
#include <openssl/rand.h>

#include <array>
#include <cstdint>

#include "engine/helpers.hpp"

namespace depot {

Result<std::string> new_id() {
  std::array<unsigned char, 16> bytes{};
  // A failed random source must not fall back to a predictable generator:
  // these ids are also session tokens.
  if (RAND_bytes(bytes.data(), static_cast<int>(bytes.size())) != 1) return fail("STORAGE_ERROR");
  // The version nibble and variant bits are forced so that is_new_id_text can demand '4' at text
  // position 14 and 8, 9, a or b at position 19.
  bytes[6] = static_cast<unsigned char>((bytes[6] & 0x0F) | 0x40);  // version 4
  bytes[8] = static_cast<unsigned char>((bytes[8] & 0x3F) | 0x80);  // RFC 4122 variant

  static constexpr char kHex[] = "0123456789abcdef";
  std::string text;
  text.reserve(36);
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    // Hyphens before bytes 4, 6, 8 and 10 land at text positions 8, 13, 18 and 23, the places the
    // checker requires.
    if (i == 4 || i == 6 || i == 8 || i == 10) text.push_back('-');
    text.push_back(kHex[bytes[i] >> 4]);
    text.push_back(kHex[bytes[i] & 0x0F]);
  }
  return text;
}

bool is_new_id_text(std::string_view text) {
  if (text.size() != 36) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    const bool hyphen_place = i == 8 || i == 13 || i == 18 || i == 23;
    if (hyphen_place != (c == '-')) return false;
    if (!hyphen_place && !((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  }
  return text[14] == '4' && std::string_view("89ab").find(text[19]) != std::string_view::npos;
}

}  // namespace depot
