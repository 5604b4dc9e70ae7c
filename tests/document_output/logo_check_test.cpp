/*
 * Tests validate_logo_data_url and decode_base64_strict against data URLs built in memory. The
 * helpers write a PNG signature and IHDR size fields, or chain JPEG marker segments between the
 * start and end markers, then base64-encode the bytes and add a media-type prefix. Each table row
 * names its case, gives the full text and says whether it must be accepted; every refusal must
 * carry the code INVALID_INPUT. The second test checks that the strict decoder refuses anything
 * but canonical padded base64.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "document_output/base64_decode.hpp"
#include "document_output/logo_check.hpp"

namespace depot {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Encodes three bytes at a time as one 24-bit group split into four 6-bit indices; bytes missing
// from the last group count as zero and their output places become '='. For example, 'M','a' gives
// group 0x4D6100, hence indices 19, 22, 4 and the text "TWE=".
std::string base64(const Bytes& bytes) {
  static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string text;
  for (std::size_t i = 0; i < bytes.size(); i += 3) {
    const std::uint32_t group = (std::uint32_t{bytes[i]} << 16) |
                                (i + 1 < bytes.size() ? std::uint32_t{bytes[i + 1]} << 8 : 0) |
                                (i + 2 < bytes.size() ? std::uint32_t{bytes[i + 2]} : 0);
    text += kAlphabet[(group >> 18) & 63];
    text += kAlphabet[(group >> 12) & 63];
    text += i + 1 < bytes.size() ? kAlphabet[(group >> 6) & 63] : '=';
    text += i + 2 < bytes.size() ? kAlphabet[group & 63] : '=';
  }
  return text;
}

// Writes `value` big-endian over the four bytes from `at`, which must already exist; 13 at offset
// 8 becomes 00 00 00 0D.
void put32(Bytes& bytes, std::size_t at, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<std::uint8_t>(value >> (24 - 8 * i));
}

// A PNG header (signature, IHDR with the size) padded with zeros to `total`
// bytes: the check reads nothing past the header.
Bytes png(std::uint32_t width, std::uint32_t height, std::size_t total = 33) {
  // 33 bytes by default: an 8-byte signature, a 4-byte chunk length, the 4-byte type, 13 data
  // bytes and a 4-byte checksum left at zero.
  Bytes bytes(total, 0);
  const Bytes signature{0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A};
  std::copy(signature.begin(), signature.end(), bytes.begin());
  put32(bytes, 8, 13);
  bytes[12] = 'I', bytes[13] = 'H', bytes[14] = 'D', bytes[15] = 'R';
  put32(bytes, 16, width);
  put32(bytes, 20, height);
  return bytes;
}

// One marker segment: FF, the code, the length (which counts itself) and
// `payload`.
Bytes segment(std::uint8_t code, const Bytes& payload) {
  const std::size_t length = payload.size() + 2;
  Bytes bytes{0xFF, code, static_cast<std::uint8_t>(length >> 8), static_cast<std::uint8_t>(length & 0xFF)};
  bytes.insert(bytes.end(), payload.begin(), payload.end());
  return bytes;
}

// Start-of-frame payload: precision 8, then height before width, both big-endian, and a single
// component, which gives a segment length of 11.
Bytes frame_header(std::uint8_t code, std::uint16_t width, std::uint16_t height) {
  return segment(code, {8, static_cast<std::uint8_t>(height >> 8), static_cast<std::uint8_t>(height),
                        static_cast<std::uint8_t>(width >> 8), static_cast<std::uint8_t>(width), 1, 1, 0x11, 0});
}

// Wraps the segments between FF D8 and FF D9 without checking them, so malformed streams can be
// built too.
Bytes jpeg(std::initializer_list<Bytes> segments) {
  Bytes bytes{0xFF, 0xD8};
  for (const Bytes& s : segments) bytes.insert(bytes.end(), s.begin(), s.end());
  bytes.insert(bytes.end(), {0xFF, 0xD9});
  return bytes;
}

std::string png_url(const Bytes& bytes) { return "data:image/png;base64," + base64(bytes); }
std::string jpeg_url(const Bytes& bytes) { return "data:image/jpeg;base64," + base64(bytes); }

struct LogoCase {
  const char* name;
  std::string text;
  bool accepted;
};

TEST(LogoCheck, AcceptsOnlySmallPngAndJpegDataUrls) {
  // Placed before a frame header to show that the frame need not be the first segment.
  const Bytes app0 = segment(0xE0, Bytes(14, 0x4A));  // length 16
  // 33 bytes encode to 44 characters with no padding, so dropping the last character leaves 43,
  // which is not a multiple of four.
  const std::string small_png = base64(png(1, 1));
  // Limits traced through the cases: 262144 decoded bytes encode to 349528 characters, 349550 with
  // the 22-character prefix, which is accepted; the text case is 22 prefix characters plus 349979
  // 'A's, 350001 in all. A 32-byte PNG stops one byte short of the header, and a C3 frame is
  // refused even though a scan segment follows it.
  const std::vector<LogoCase> cases{
      {"empty text means no logo", "", true},
      {"png prefix with nothing after it", "data:image/png;base64,", false},
      {"png 1x1", png_url(png(1, 1)), true},
      {"png 2048x2048", png_url(png(2048, 2048)), true},
      {"png 2049 wide", png_url(png(2049, 1)), false},
      {"png 2049 high", png_url(png(1, 2049)), false},
      {"png 0 wide", png_url(png(0, 10)), false},
      {"png of 32 bytes", png_url([] { auto b = png(1, 1); b.pop_back(); return b; }()), false},
      {"png of exactly 256 KiB", png_url(png(10, 10, 262'144)), true},
      {"png one byte over 256 KiB", png_url(png(10, 10, 262'145)), false},
      {"png without IHDR", png_url([] { auto b = png(1, 1); b[12] = 'X'; return b; }()), false},
      {"png bytes under the jpeg prefix", jpeg_url(png(1, 1)), false},
      {"gif data url", "data:image/gif;base64,R0lGODlhAQABAAAAACw=", false},
      {"prefix in capitals", "DATA:IMAGE/PNG;BASE64," + small_png, false},
      {"media type image/jpg", "data:image/jpg;base64," + base64(jpeg({frame_header(0xC0, 1, 1)})), false},
      {"text over 350000 bytes", "data:image/png;base64," + std::string(350'001 - 22, 'A'), false},
      {"missing pad", "data:image/png;base64," + small_png.substr(0, small_png.size() - 1), false},
      {"line break inside", "data:image/png;base64," + small_png.substr(0, 4) + "\n" + small_png.substr(4), false},
      {"stray character", "data:image/png;base64,*" + small_png.substr(1), false},
      {"jpeg baseline", jpeg_url(jpeg({frame_header(0xC0, 640, 480)})), true},
      {"jpeg progressive", jpeg_url(jpeg({frame_header(0xC2, 2048, 2048)})), true},
      {"jpeg progressive too wide", jpeg_url(jpeg({frame_header(0xC2, 2049, 10)})), false},
      {"jpeg zero high", jpeg_url(jpeg({frame_header(0xC1, 10, 0)})), false},
      {"jpeg app0 then frame", jpeg_url(jpeg({app0, frame_header(0xC0, 100, 50)})), true},
      {"jpeg fill bytes before a marker", jpeg_url(jpeg({Bytes{0xFF, 0xFF}, frame_header(0xC0, 5, 5)})), true},
      {"jpeg lossless only reaches the scan", jpeg_url(jpeg({frame_header(0xC3, 10, 10), segment(0xDA, {0})})),
       false},
      {"jpeg frame header shorter than 8", jpeg_url(jpeg({segment(0xC0, {8, 0, 1, 0, 1})})), false},
      {"jpeg segment running past the end", jpeg_url(Bytes{0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x40, 0, 0}), false},
      {"jpeg length below 2", jpeg_url(Bytes{0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x01, 0, 0}), false},
      {"jpeg without a marker byte", jpeg_url(Bytes{0xFF, 0xD8, 0x00, 0xC0, 0x00, 0x11, 0, 0}), false},
      {"jpeg start only", jpeg_url(Bytes{0xFF, 0xD8}), false},
  };
  for (const LogoCase& c : cases) {
    // On success the result is compared with "accepted", otherwise its error text is, so one check
    // catches both a wrong verdict and a wrong refusal code.
    const auto checked = validate_logo_data_url(c.text);
    EXPECT_EQ(checked ? "accepted" : checked.error(), c.accepted ? "accepted" : "INVALID_INPUT") << c.name;
  }
}

TEST(Base64Decode, RefusesNonCanonicalForms) {
  struct Case {
    const char* text;
    bool decoded;
  };
  // "TWF=" is refused for the same reason as "TR==": with one pad, the low two bits of 'F' (value
  // 5) are not zero.
  const Case cases[] = {{"", true},     {"TWFu", true},  {"TWE=", true},  {"TQ==", true},
                        {"TR==", false},  // stray bits in the last group
                        {"TWF=", false},  {"TQ=", false}, {"T===", false}, {"TQ=A", false},
                        {"TW u", false},  {"TWFu\n", false}};
  for (const Case& c : cases) EXPECT_EQ(decode_base64_strict(c.text).has_value(), c.decoded) << c.text;
  // T, W, F, u are 19, 22, 5, 46, which join into 0x4D616E, the bytes 'M','a','n'.
  EXPECT_EQ(*decode_base64_strict("TWFu"), (Bytes{'M', 'a', 'n'}));
}

}  // namespace
}  // namespace depot
