#include "document_output/logo_check.hpp"

#include <cstdint>
#include <optional>
#include <vector>

namespace depot {

namespace {

constexpr std::size_t kMinDataUrlBytes = 22;
constexpr std::size_t kMaxDataUrlBytes = 350'000;
constexpr std::size_t kMaxImageBytes = 262'144;
constexpr std::uint32_t kMaxSide = 2048;
constexpr std::string_view kPngPrefix = "data:image/png;base64,";
constexpr std::string_view kJpegPrefix = "data:image/jpeg;base64,";

int base64_digit(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

// Strict standard Base64: whole quartets, "=" padding only at the end, no
// white space and no bits left over in the last digit.
std::optional<std::vector<unsigned char>> decode_base64(std::string_view text) {
  if (text.size() % 4 != 0) return std::nullopt;
  std::size_t padding = 0;
  if (!text.empty() && text.back() == '=') padding = text.size() >= 2 && text[text.size() - 2] == '=' ? 2 : 1;
  std::vector<unsigned char> bytes;
  bytes.reserve(text.size() / 4 * 3);
  for (std::size_t at = 0; at < text.size(); at += 4) {
    const bool last = at + 4 == text.size();
    const std::size_t digits = last ? 4 - padding : 4;
    std::uint32_t group = 0;
    for (std::size_t i = 0; i < 4; ++i) {
      int value = 0;
      if (i < digits) {
        value = base64_digit(text[at + i]);
        if (value < 0) return std::nullopt;
      }
      group = group << 6 | static_cast<std::uint32_t>(value);
    }
    // One pad leaves 2 unused bits, two pads 4: they must be zero.
    if (last && (group & ((1u << (padding * 8)) - 1)) != 0) return std::nullopt;
    for (std::size_t i = 0; i < 3 - (last ? padding : 0); ++i) {
      bytes.push_back(static_cast<unsigned char>(group >> (16 - 8 * i)));
    }
  }
  return bytes;
}

std::uint32_t big_endian(const std::vector<unsigned char>& data, std::size_t at, std::size_t width) {
  std::uint32_t value = 0;
  for (std::size_t i = 0; i < width; ++i) value = value << 8 | data[at + i];
  return value;
}

bool side_ok(std::uint32_t side) { return side >= 1 && side <= kMaxSide; }

bool png_ok(const std::vector<unsigned char>& data) {
  constexpr unsigned char kSignature[] = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A};
  if (data.size() < 33) return false;
  if (!std::equal(std::begin(kSignature), std::end(kSignature), data.begin())) return false;
  if (data[12] != 'I' || data[13] != 'H' || data[14] != 'D' || data[15] != 'R') return false;
  return side_ok(big_endian(data, 16, 4)) && side_ok(big_endian(data, 20, 4));
}

// Walks the marker segments up to the first baseline, extended or
// progressive frame header, which gives the size.
bool jpeg_ok(const std::vector<unsigned char>& data) {
  if (data.size() < 2 || data[0] != 0xFF || data[1] != 0xD8) return false;
  std::size_t at = 2;
  while (true) {
    if (data.size() < at + 4 || data[at] != 0xFF) return false;
    while (at < data.size() && data[at] == 0xFF) ++at;
    if (at >= data.size()) return false;
    const unsigned char marker = data[at];
    if (marker == 0xD9 || marker == 0xDA) return false;
    const std::size_t length_at = at + 1;
    if (length_at + 2 > data.size()) return false;
    const std::size_t length = big_endian(data, length_at, 2);
    if (length < 2) return false;
    const std::size_t next = length_at + length;
    if (next > data.size()) return false;
    if ((marker == 0xC0 || marker == 0xC1 || marker == 0xC2) && length >= 8) {
      return side_ok(big_endian(data, length_at + 5, 2)) && side_ok(big_endian(data, length_at + 3, 2));
    }
    at = next;
  }
}

}  // namespace

Result<void> validate_logo_data_url(std::string_view text) {
  if (text.empty()) return {};
  if (text.size() < kMinDataUrlBytes || text.size() > kMaxDataUrlBytes) return fail("INVALID_INPUT");
  const bool png = text.starts_with(kPngPrefix);
  if (!png && !text.starts_with(kJpegPrefix)) return fail("INVALID_INPUT");
  const auto data = decode_base64(text.substr(png ? kPngPrefix.size() : kJpegPrefix.size()));
  if (!data || data->size() > kMaxImageBytes) return fail("INVALID_INPUT");
  if (!(png ? png_ok(*data) : jpeg_ok(*data))) return fail("INVALID_INPUT");
  return {};
}

}  // namespace depot
