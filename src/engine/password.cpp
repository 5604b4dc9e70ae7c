/*
 * Hashes and checks user passwords with Argon2. Hashing uses fixed Argon2id costs and a fresh
 * random salt, and returns the library's encoded string. Verification first parses the stored
 * string with split_fields, parse_decimal and base64_decoded_size. It then rejects costs and
 * lengths outside the verify bounds, and only after that hands the string to argon2_verify with
 * the parsed algorithm.
 */
#include "engine/password.hpp"

#include <argon2.h>
#include <openssl/rand.h>

#include <array>
#include <charconv>
#include <cstdint>
#include <optional>
#include <vector>

namespace depot {

namespace {

constexpr std::uint32_t kTimeCost = 2;
constexpr std::uint32_t kMemoryCostKiB = 19456;
constexpr std::uint32_t kParallelism = 1;
constexpr std::size_t kSaltBytes = 16;
constexpr std::size_t kHashBytes = 32;
constexpr std::size_t kMinPasswordBytes = 10;
constexpr std::size_t kMaxPasswordBytes = 1024;

// Bounds on what a stored string may ask of verification.
constexpr std::uint64_t kMaxVerifyMemoryKiB = 1048576;
constexpr std::uint64_t kMaxVerifyTimeCost = 16;
constexpr std::uint64_t kMaxVerifyParallelism = 16;
constexpr std::size_t kMinVerifyBytes = 8;
constexpr std::size_t kMaxVerifyBytes = 64;

// Holds the parts of a stored string that bound the work of verifying it; salt_bytes and
// hash_bytes are decoded sizes, not Base64 lengths.
struct PhcString {
  argon2_type type;
  std::uint64_t memory = 0;
  std::uint64_t time = 0;
  std::uint64_t parallelism = 0;
  std::size_t salt_bytes = 0;
  std::size_t hash_bytes = 0;
};

std::vector<std::string_view> split_fields(std::string_view text) {
  std::vector<std::string_view> fields;
  std::size_t start = 0;
  while (true) {
    std::size_t next = text.find('$', start);
    // A leading '$' yields an empty first field, and a string with no '$' yields one field holding
    // all of it.
    fields.push_back(text.substr(start, next == std::string_view::npos ? std::string_view::npos : next - start));
    if (next == std::string_view::npos) return fields;
    start = next + 1;
  }
}

std::optional<std::uint64_t> parse_decimal(std::string_view text) {
  std::uint64_t value = 0;
  // At most 10 digits, so any accepted value fits in 64 bits; from_chars also refuses a sign, and
  // the end check refuses anything trailing.
  if (text.empty() || text.size() > 10) return std::nullopt;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// Decoded size of an unpadded Base64 field, or none when it is not one.
std::optional<std::size_t> base64_decoded_size(std::string_view text) {
  for (char c : text) {
    const bool valid = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/';
    if (!valid) return std::nullopt;
  }
  // A length of 1 mod 4 cannot end a Base64 text. Each 4 characters give 3 bytes, and a tail of 2
  // or 3 gives 1 or 2 more: 22 characters give 16 bytes, 43 give 32.
  if (text.size() % 4 == 1) return std::nullopt;
  return text.size() / 4 * 3 + (text.size() % 4 == 0 ? 0 : text.size() % 4 - 1);
}

// "$alg[$v=N]$m=N,t=N,p=N$salt$hash" as the Argon2 reference encodes it.
std::optional<PhcString> parse_phc(std::string_view stored) {
  auto fields = split_fields(stored);
  if (fields.size() != 5 && fields.size() != 6) return std::nullopt;
  if (!fields[0].empty()) return std::nullopt;
  PhcString phc{};
  if (fields[1] == "argon2id") {
    phc.type = Argon2_id;
  } else if (fields[1] == "argon2i") {
    phc.type = Argon2_i;
  } else if (fields[1] == "argon2d") {
    phc.type = Argon2_d;
  } else {
    return std::nullopt;
  }
  std::size_t index = 2;
  // The version field is only checked for its prefix; its value is left for argon2_verify to
  // judge.
  if (fields.size() == 6 && !fields[index++].starts_with("v=")) return std::nullopt;

  std::string_view parameters = fields[index++];
  // The three costs must appear in exactly this order; each prefix is two characters, hence
  // remove_prefix(2).
  for (auto [prefix, target] : {std::pair{"m=", &phc.memory}, {"t=", &phc.time}, {"p=", &phc.parallelism}}) {
    if (!parameters.starts_with(prefix)) return std::nullopt;
    parameters.remove_prefix(2);
    std::size_t comma = parameters.find(',');
    auto value = parse_decimal(parameters.substr(0, comma));
    if (!value) return std::nullopt;
    *target = *value;
    parameters = comma == std::string_view::npos ? std::string_view() : parameters.substr(comma + 1);
  }
  if (!parameters.empty()) return std::nullopt;

  auto salt = base64_decoded_size(fields[index++]);
  auto hash = base64_decoded_size(fields[index]);
  if (!salt || !hash) return std::nullopt;
  phc.salt_bytes = *salt;
  phc.hash_bytes = *hash;
  return phc;
}

bool within_verify_bounds(const PhcString& phc) {
  auto length_ok = [](std::size_t bytes) { return bytes >= kMinVerifyBytes && bytes <= kMaxVerifyBytes; };
  return phc.memory <= kMaxVerifyMemoryKiB && phc.time <= kMaxVerifyTimeCost &&
         phc.parallelism <= kMaxVerifyParallelism && length_ok(phc.salt_bytes) && length_ok(phc.hash_bytes);
}

}  // namespace

Result<std::string> hash_password(std::string_view password) {
  if (password.size() < kMinPasswordBytes || password.size() > kMaxPasswordBytes) return fail(kPasswordTooShort);
  std::array<unsigned char, kSaltBytes> salt{};
  if (RAND_bytes(salt.data(), static_cast<int>(salt.size())) != 1) return fail(kPasswordNotSecured);

  // The buffer is sized by argon2_encodedlen for these exact costs and lengths, including the
  // terminator. The written string ends at its first zero byte, so the later resize trims the
  // unused tail.
  std::string encoded(argon2_encodedlen(kTimeCost, kMemoryCostKiB, kParallelism, kSaltBytes, kHashBytes, Argon2_id),
                      '\0');
  int status = argon2id_hash_encoded(kTimeCost, kMemoryCostKiB, kParallelism, password.data(), password.size(),
                                     salt.data(), salt.size(), kHashBytes, encoded.data(), encoded.size());
  if (status != ARGON2_OK) return fail(kPasswordNotSecured);
  encoded.resize(std::char_traits<char>::length(encoded.c_str()));
  return encoded;
}

bool verify_password(std::string_view stored, std::string_view password) {
  auto phc = parse_phc(stored);
  // The bounds are checked before any hashing, so the memory, time and lanes that argon2_verify
  // will use are limited, for example to at most 1048576 KiB (1 GiB).
  if (!phc || !within_verify_bounds(*phc)) return false;
  const std::string encoded(stored);  // argon2_verify needs a terminated string
  return argon2_verify(encoded.c_str(), password.data(), password.size(), phc->type) == ARGON2_OK;
}

}  // namespace depot
