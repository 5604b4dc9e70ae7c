/*
 * Tests the logo check and the company settings operations. Small helpers build PNG and JPEG bytes
 * in memory, Base64-encode them and wrap them in data URLs, so `validate_logo_data_url` sees
 * images of chosen sizes and byte counts. The Company fixture reads every setting through
 * company.get as a key-to-value map. It also builds a full profile with the five required keys,
 * which each save case overrides or extends. The save tests compare the whole map before and after
 * a refused call, so a partial write would show. They also count COMPANY_UPDATED audit rows, one
 * per accepted save.
 */
#include <gtest/gtest.h>

#include <map>

#include "document_output/logo_check.hpp"
#include "phase2/phase2_fixture.hpp"

namespace depot::testing {
namespace {

// Encodes three input bytes at a time into four digits, writing '=' for each missing byte of a
// short final group. For example, "Ma" gives the 16-bit group 0x4D6100, whose 6-bit chunks 19, 22
// and 4 give "TWE", then '='.
std::string base64(const std::string& bytes) {
  static constexpr char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  for (std::size_t i = 0; i < bytes.size(); i += 3) {
    // Casting through unsigned char first keeps a byte above 0x7F from sign-extending into the
    // upper bits of the group.
    std::uint32_t group = static_cast<unsigned char>(bytes[i]) << 16;
    if (i + 1 < bytes.size()) group |= static_cast<unsigned char>(bytes[i + 1]) << 8;
    if (i + 2 < bytes.size()) group |= static_cast<unsigned char>(bytes[i + 2]);
    out += kDigits[group >> 18 & 63];
    out += kDigits[group >> 12 & 63];
    out += i + 1 < bytes.size() ? kDigits[group >> 6 & 63] : '=';
    out += i + 2 < bytes.size() ? kDigits[group & 63] : '=';
  }
  return out;
}

// Writes the most significant byte first, the order PNG uses for its lengths and sizes, so 13
// becomes three zero bytes and then 0x0D.
std::string be32(std::uint32_t v) {
  return {static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8), static_cast<char>(v)};
}

// A PNG header of the given size, padded with zero bytes to `total` bytes.
std::string png(std::uint32_t width, std::uint32_t height, std::size_t total = 33) {
  // The signature, the chunk length, "IHDR", the width and the height make 24 bytes. The 9 zero
  // bytes added below stand for the rest of the IHDR data and its CRC.
  std::string bytes = std::string("\x89PNG\r\n\x1a\n", 8) + be32(13) + "IHDR" + be32(width) + be32(height);
  // The max keeps a `total` under 33 from cutting into the header, and larger totals pad the image
  // to an exact byte size for the limit cases.
  bytes.resize(std::max(total, bytes.size() + 9), '\0');
  return bytes;
}

// A JPEG with an APP0 segment of length 16 and then a frame header.
std::string jpeg(unsigned char frame_marker, std::uint16_t width, std::uint16_t height) {
  // The APP0 length 16 counts its own two length bytes, so 14 filler bytes follow before the frame
  // marker.
  std::string bytes("\xFF\xD8\xFF\xE0\x00\x10", 6);
  bytes += std::string(14, 'j');
  bytes += std::string("\xFF", 1) + static_cast<char>(frame_marker) + std::string("\x00\x0B\x08", 3);
  // Height comes before width here, so a swapped reading in the check would fail the "too wide"
  // cases.
  bytes += {static_cast<char>(height >> 8), static_cast<char>(height), static_cast<char>(width >> 8),
            static_cast<char>(width)};
  bytes += std::string("\x01\x01\x11\x00\xFF\xDA\x00\x02", 8);
  return bytes;
}

std::string png_url(const std::string& bytes) { return "data:image/png;base64," + base64(bytes); }
std::string jpeg_url(const std::string& bytes) { return "data:image/jpeg;base64," + base64(bytes); }

// The size limits show as pairs on either side of the bound: 2048 against 2049 pixels, and 262,144
// against 262,145 bytes.
TEST(LogoCheck, AcceptsOnlySmallPngAndJpegImages) {
  struct Case {
    const char* label;
    std::string text;
    bool accepted;
  };
  // Bare Base64 of a valid PNG, reused under wrong, capitalised or broken prefixes so that only
  // the prefix or the encoding is at fault.
  const std::string valid = base64(png(10, 10));
  // The "over 350000 bytes" case subtracts 22, the length of "data:image/png;base64,", so the
  // whole text is exactly 350,001 characters.
  const Case cases[] = {
      {"no logo", "", true},
      {"png", png_url(png(10, 20)), true},
      {"png 2048 square", png_url(png(2048, 2048)), true},
      {"png 2049 wide", png_url(png(2049, 1)), false},
      {"png 2049 high", png_url(png(1, 2049)), false},
      {"png zero wide", png_url(png(0, 10)), false},
      {"png of 256 KiB", png_url(png(5, 5, 262'144)), true},
      {"png one byte more", png_url(png(5, 5, 262'145)), false},
      {"prefix alone", "data:image/png;base64,", false},
      {"prefix in capitals", "DATA:IMAGE/PNG;BASE64," + valid, false},
      {"image/jpg", "data:image/jpg;base64," + valid, false},
      {"gif", "data:image/gif;base64," + base64("GIF89a" + std::string(40, '\0')), false},
      {"jpeg bytes under png prefix", png_url(jpeg(0xC0, 10, 10)), false},
      {"png bytes under jpeg prefix", jpeg_url(png(10, 10)), false},
      {"missing pad", png_url(png(10, 10)).substr(0, png_url(png(10, 10)).size() - 1), false},
      {"line break", "data:image/png;base64," + valid.substr(0, 8) + "\n" + valid.substr(8), false},
      {"stray character", "data:image/png;base64,*" + valid.substr(1), false},
      {"over 350000 bytes", "data:image/png;base64," + std::string(350'001 - 22, 'A'), false},
      {"jpeg baseline", jpeg_url(jpeg(0xC0, 300, 200)), true},
      {"jpeg progressive", jpeg_url(jpeg(0xC2, 2048, 1)), true},
      {"jpeg too wide", jpeg_url(jpeg(0xC2, 2049, 1)), false},
      {"jpeg lossless only", jpeg_url(jpeg(0xC3, 10, 10)), false},
      {"jpeg without frame", jpeg_url(std::string("\xFF\xD8\xFF\xD9\x00\x00", 6)), false},
  };
  for (const auto& c : cases) EXPECT_EQ(validate_logo_data_url(c.text).has_value(), c.accepted) << c.label;
  // Canonical Base64 only: "Zh==" leaves bits set in its last digit.
  EXPECT_FALSE(validate_logo_data_url("data:image/png;base64," + valid.substr(0, valid.size() - 4) + "Zh=="));
}

// Company tests run as the admin session of Phase2Test and read state back only through
// company.get.
class Company : public Phase2Test {
 protected:
  // On a failed call, this records the failure and returns an empty map, so later comparisons fail
  // instead of dereferencing an error.
  std::map<std::string, std::string> settings() {
    auto rows = admin_call("company.get");
    EXPECT_TRUE(rows) << rows.error();
    std::map<std::string, std::string> values;
    if (rows) {
      for (const auto& row : *rows) values[row["key"]] = row["value"];
    }
    return values;
  }
  // `update` overwrites the defaults key by key, so a case can replace a required key, set it to
  // null, or add optional keys.
  static Json profile(Json extra = Json::object()) {
    Json args = {{"company", "Korvel SARL"}, {"ice", "001"}, {"address", "1 rue"}, {"phone", "05"}, {"email", "a@b"}};
    args.update(extra);
    return args;
  }
};

// A new database holds exactly these seven keys, with only currency and timezone not empty.
TEST_F(Company, NewDatabaseAnswersTheSeededRows) {
  EXPECT_EQ(settings(), (std::map<std::string, std::string>{{"company", ""},
                                                            {"currency", "MAD"},
                                                            {"timezone", "Africa/Casablanca"},
                                                            {"ice", ""},
                                                            {"address", ""},
                                                            {"phone", ""},
                                                            {"email", ""}}));
  // An array argument is still answered.
  EXPECT_TRUE(admin_call("company.get", Json::array({1, 2})));  // not an object: no keys read
}

// Values are stored byte for byte: the line break stays, the blanks around " Rabat " stay, and
// currency is ignored because it is not a profile key.
TEST_F(Company, SavesTheGivenKeysAsSent) {
  const std::string logo = png_url(png(64, 32));
  auto saved = admin_call("company.save", profile({{"trade_name", "Korvel"},
                                                   {"address", "1 rue des Oliviers\nCasablanca"},
                                                   {"city", " Rabat "},
                                                   {"logo", logo},
                                                   {"currency", "EUR"}}));
  ASSERT_TRUE(saved) << saved.error();
  EXPECT_EQ(*saved, (Json{{"ok", true}}));
  EXPECT_EQ(count_audit("COMPANY_UPDATED"), 1);
  auto stored = settings();
  EXPECT_EQ(stored["address"], "1 rue des Oliviers\nCasablanca");
  EXPECT_EQ(stored["city"], " Rabat ");  // not trimmed
  EXPECT_EQ(stored["logo"], logo);
  EXPECT_EQ(stored["currency"], "MAD");  // not a profile key
  EXPECT_FALSE(stored.contains("document_note"));

  // Optional keys left out or null keep their value; "" empties them.
  ASSERT_TRUE(admin_call("company.save", profile({{"company", ""}, {"ice", ""}, {"trade_name", nullptr}, {"city", ""},
                                                  {"logo", ""}})));
  stored = settings();
  EXPECT_EQ(stored["company"], "");
  EXPECT_EQ(stored["trade_name"], "Korvel");
  EXPECT_EQ(stored["city"], "");
  EXPECT_EQ(stored["logo"], "");
}

// The first case changes "company" before giving a bad logo, so a save that wrote keys one at a
// time would leave "After" behind. The audit count stays at 1, the seeding save above.
TEST_F(Company, ARefusedKeyLeavesEverySettingAsItWas) {
  ASSERT_TRUE(admin_call("company.save", profile({{"trade_name", "Before"}})));
  const auto before = settings();
  // 1000 two-byte letters make 2000 bytes, the largest allowed; the limit counts bytes, not
  // letters.
  std::string arabic_2000;
  for (int i = 0; i < 1000; ++i) arabic_2000 += "\xD8\xA8";
  struct Case {
    const char* label;
    Json args;
    const char* expected;
  };
  const Case cases[] = {
      {"invalid logo last", profile({{"company", "After"}, {"logo", "data:image/png;base64,AAAA"}}), "INVALID_INPUT"},
      {"required key missing", [] { Json a = profile(); a.erase("email"); return a; }(), "INVALID_INPUT"},
      {"required key null", profile({{"phone", nullptr}}), "INVALID_INPUT"},
      {"number", profile({{"ice", 12}}), "INVALID_INPUT"},
      {"optional number", profile({{"city", 12}}), "INVALID_INPUT"},
      {"tab", profile({{"company", "After\tTab"}}), "INVALID_INPUT"},
      {"carriage return", profile({{"address", "a\r\nb"}}), "INVALID_INPUT"},
      {"C1 control", profile({{"document_note", "a\xC2\x85z"}}), "INVALID_INPUT"},
      {"2001 bytes", profile({{"document_note", std::string(2001, 'n')}}), "INVALID_INPUT"},
      {"not an object", Json::array({"After"}), "INVALID_INPUT"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(error_of("company.save", c.args, admin), c.expected) << c.label;
    EXPECT_EQ(settings(), before) << c.label;
  }
  EXPECT_EQ(count_audit("COMPANY_UPDATED"), 1);

  ASSERT_TRUE(admin_call("company.save", profile({{"document_note", std::string(2000, 'n')}, {"city", arabic_2000}})));
  EXPECT_EQ(settings()["city"], arabic_2000);
}

// Operation names are compared as exact strings, with no case folding or trimming.
TEST_F(Company, NamesAreMatchedExactly) {
  EXPECT_EQ(error_of("Company.get", Json::object(), admin), "UNKNOWN_OPERATION");
  EXPECT_EQ(error_of("company.get ", Json::object(), admin), "UNKNOWN_OPERATION");
}

}  // namespace
}  // namespace depot::testing
