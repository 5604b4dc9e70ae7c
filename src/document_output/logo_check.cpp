/*
 * Checks a logo given as a data: URL. An empty text is accepted as no logo. Any other text must
 * carry an exact PNG or JPEG prefix, strict Base64 within size limits, and an image whose width
 * and height, read from its header, each lie in 1 to 2048. Every refusal is INVALID_INPUT.
 */
#include "document_output/logo_check.hpp"

#include <algorithm>
#include <cstdint>
#include <span>

#include "document_output/base64_decode.hpp"

namespace depot {

namespace {

constexpr std::string_view kPngPrefix = "data:image/png;base64,";
constexpr std::string_view kJpegPrefix = "data:image/jpeg;base64,";
// 22 is the PNG prefix's length, so a shorter text cannot carry either prefix.
constexpr std::size_t kMinTextBytes = 22;
// After the 22-byte prefix, 350,000 bytes allow at most 349,976 Base64 characters, or 262,482
// bytes; the decoded limit then cuts this to 262,144.
constexpr std::size_t kMaxTextBytes = 350'000;
constexpr std::size_t kMaxImageBytes = 262'144;
constexpr std::uint32_t kMaxSide = 2048;

using Bytes = std::span<const std::uint8_t>;

// Reads `width` bytes, most significant first; each caller has already checked that they lie
// inside the image.
std::uint32_t big_endian(Bytes bytes, std::size_t at, std::size_t width) {
  std::uint32_t value = 0;
  for (std::size_t i = 0; i < width; ++i) value = (value << 8) | bytes[at + i];
  return value;
}

bool side_ok(std::uint32_t side) { return side >= 1 && side <= kMaxSide; }

Result<void> refuse() { return fail("INVALID_INPUT"); }

Result<void> check_png(Bytes image) {
  constexpr std::uint8_t kSignature[] = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A};
  // The 33 bytes are the signature, then the first chunk's length and type, its 13 data bytes and
  // its CRC; width is read at 16 and height at 20.
  if (image.size() < 33) return refuse();
  if (!std::ranges::equal(image.first(8), kSignature)) return refuse();
  if (image[12] != 'I' || image[13] != 'H' || image[14] != 'D' || image[15] != 'R') return refuse();
  if (!side_ok(big_endian(image, 16, 4)) || !side_ok(big_endian(image, 20, 4))) return refuse();
  return {};
}

// Walks the marker segments up to the first frame header (SOF0, SOF1 or
// SOF2) and measures the image there; reaching the scan data or the end of
// the image first is a refusal.
Result<void> check_jpeg(Bytes image) {
  if (image.size() < 2 || image[0] != 0xFF || image[1] != 0xD8) return refuse();
  std::size_t position = 2;
  for (;;) {
    // position never exceeds the size here, so the subtraction cannot wrap. Each segment needs at
    // least four bytes left.
    if (image.size() - position < 4 || image[position] != 0xFF) return refuse();
    while (position < image.size() && image[position] == 0xFF) ++position;
    if (position >= image.size()) return refuse();
    const std::uint8_t marker = image[position];
    if (marker == 0xD9 || marker == 0xDA) return refuse();
    const std::size_t length_at = position + 1;
    if (length_at + 2 > image.size()) return refuse();
    const std::size_t length = big_endian(image, length_at, 2);
    if (length < 2) return refuse();
    // The length counts its own two bytes but not the marker. For example, a marker at 3 with
    // length 16 puts the next segment at 4 + 16 = 20.
    const std::size_t next = length_at + length;
    if (next > image.size()) return refuse();
    // Height is read at length_at+3 and width at length_at+5. A length of at least 8 keeps both
    // reads inside the segment.
    if ((marker == 0xC0 || marker == 0xC1 || marker == 0xC2) && length >= 8) {
      const std::uint32_t height = big_endian(image, length_at + 3, 2);
      const std::uint32_t width = big_endian(image, length_at + 5, 2);
      if (!side_ok(width) || !side_ok(height)) return refuse();
      return {};
    }
    position = next;
  }
}

}  // namespace

Result<void> validate_logo_data_url(std::string_view text) {
  if (text.empty()) return {};
  if (text.size() < kMinTextBytes || text.size() > kMaxTextBytes) return refuse();
  // The kind comes from the prefix alone, compared exactly.
  const bool png = text.starts_with(kPngPrefix);
  if (!png && !text.starts_with(kJpegPrefix)) return refuse();
  const auto image = decode_base64_strict(text.substr(png ? kPngPrefix.size() : kJpegPrefix.size()));
  if (!image || image->size() > kMaxImageBytes) return refuse();
  return png ? check_png(*image) : check_jpeg(*image);
}

}  // namespace depot
