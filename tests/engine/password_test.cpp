/*
 * Tests password hashing and checking against the Argon2 reference library. hash_password must
 * refuse passwords outside 10 to 1024 UTF-8 bytes and must produce an argon2id PHC string with
 * fixed costs and a random salt. verify_password must take the variant and costs from the stored
 * string, refuse what it cannot parse, and refuse costs beyond its bounds. encode_with builds
 * stored strings with other costs to probe those bounds.
 */
#include <argon2.h>
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "engine/password.hpp"

namespace depot {
namespace {

std::string repeat(const std::string& unit, int count) {
  std::string text;
  for (int i = 0; i < count; ++i) text += unit;
  return text;
}

TEST(HashPassword, AppliesTheLengthRuleInUtf8Bytes) {
  const std::string arabic_letter = "\xD8\xA8";  // ب, two bytes
  struct Case {
    std::string password;
    bool accepted;
  };
  // Length is measured in bytes: five two-byte letters make 10 bytes and pass, while four letters
  // plus a digit make 9 bytes and fail. A password that is too long gets the same message as one
  // that is too short.
  const Case cases[] = {
      {repeat("a", 9), false},
      {repeat("a", 10), true},
      {repeat("a", 1024), true},
      {repeat("a", 1025), false},
      {repeat(arabic_letter, 5), true},
      {repeat(arabic_letter, 4) + "1", false},
      {"", false},
  };
  for (const auto& c : cases) {
    auto hash = hash_password(c.password);
    EXPECT_EQ(hash.has_value(), c.accepted) << c.password.size() << " bytes";
    if (!hash) {
      EXPECT_EQ(hash.error(), "Password must contain at least 10 characters.");
    }
  }
}

TEST(HashPassword, MakesTheExactPhcShapeWithAFreshSalt) {
  // 22 unpadded Base64 characters hold a 16-byte salt, and 43 hold a 32-byte hash.
  const std::regex shape(R"(\$argon2id\$v=19\$m=19456,t=2,p=1\$[A-Za-z0-9+/]{22}\$[A-Za-z0-9+/]{43})");
  auto first = hash_password("correct horse");
  auto second = hash_password("correct horse");
  ASSERT_TRUE(first && second);
  EXPECT_TRUE(std::regex_match(*first, shape)) << *first;
  // The same password gives two different strings, so each call draws a new salt.
  EXPECT_NE(*first, *second);
  EXPECT_TRUE(verify_password(*first, "correct horse"));
  EXPECT_TRUE(verify_password(*second, "correct horse"));
  EXPECT_FALSE(verify_password(*first, "correct horse "));
  // The length rule is not applied when verifying.
  auto short_hash = hash_password("0123456789");
  ASSERT_TRUE(short_hash);
  EXPECT_FALSE(verify_password(*short_hash, "012345678"));
}

// A PHC string made directly with the reference library, with other costs.
std::string encode_with(argon2_type type, std::uint32_t memory_kib, std::uint32_t time, std::uint32_t lanes,
                        std::size_t hash_bytes = 32) {
  const std::string salt = "somesalt";
  const std::string password = "password";
  // argon2_encodedlen sizes the buffer including the terminating zero byte.
  std::string encoded(argon2_encodedlen(time, memory_kib, lanes, salt.size(), hash_bytes, type), '\0');
  int status = argon2_hash(time, memory_kib, lanes, password.data(), password.size(), salt.data(), salt.size(), nullptr,
                           hash_bytes, encoded.data(), encoded.size(), type, ARGON2_VERSION_13);
  EXPECT_EQ(status, ARGON2_OK);
  // Cuts the buffer at the first zero byte so that only the encoded text remains.
  encoded.resize(std::char_traits<char>::length(encoded.c_str()));
  return encoded;
}

TEST(VerifyPassword, FollowsTheStoredParametersAndRefusesWhatItCannotParse) {
  const std::string argon2i_cheap = encode_with(Argon2_i, 256, 2, 1);
  const std::string argon2id_cheap = encode_with(Argon2_id, 256, 2, 1);
  ASSERT_TRUE(argon2id_cheap.starts_with("$argon2id$v=19$m=256,t=2,p=1$c29tZXNhbHQ$")) << argon2id_cheap;
  auto with_parameters = [&](const std::string& parameters) {
    return std::regex_replace(argon2id_cheap, std::regex("m=256,t=2,p=1"), parameters);
  };
  // The last $ and the hash after it, reused behind the scrypt prefix.
  const std::string tail = argon2id_cheap.substr(argon2id_cheap.rfind('$'));
  struct Case {
    std::string stored;
    bool verifies;
  };
  // Bounds read from these cases: time cost up to 16, lanes up to 16, and a hash of 8 to 64 bytes.
  // The 17-lane case uses memory 136 instead of 128 because Argon2 needs at least 8 KiB per lane.
  // A string without p=, or with m=4294967295, is refused.
  const Case cases[] = {
      {argon2i_cheap, true},
      {argon2id_cheap, true},
      {"$argon2d" + argon2id_cheap.substr(9), false},  // same fields, other variant
      {"not a hash", false},
      {"", false},
      {"$scrypt$ln=16,r=8,p=1$c29tZXNhbHQ" + tail, false},
      {with_parameters("m=256,t=2"), false},
      // Genuine hashes whose cost or size lies beyond the bounds answer false
      // without hashing; the same at the bounds still verifies.
      {with_parameters("m=4294967295,t=2,p=1"), false},
      {encode_with(Argon2_id, 64, 16, 1), true},
      {encode_with(Argon2_id, 64, 17, 1), false},
      {encode_with(Argon2_id, 128, 1, 16), true},
      {encode_with(Argon2_id, 136, 1, 17), false},
      {encode_with(Argon2_id, 64, 1, 1, 64), true},
      {encode_with(Argon2_id, 64, 1, 1, 65), false},
      {encode_with(Argon2_id, 64, 1, 1, 8), true},
      {encode_with(Argon2_id, 64, 1, 1, 7), false},
  };
  for (const auto& c : cases) EXPECT_EQ(verify_password(c.stored, "password"), c.verifies) << c.stored;
  // Letter case matters; only the exact password verifies.
  EXPECT_FALSE(verify_password(argon2id_cheap, "Password"));
}

}  // namespace
}  // namespace depot
