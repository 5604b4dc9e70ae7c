#pragma once
// User passwords are stored only as Argon2id hashes in PHC string form.
#include <string>
#include <string_view>

#include "lib/result.hpp"

namespace depot {

inline constexpr const char* kPasswordTooShort = "Password must contain at least 10 characters.";
inline constexpr const char* kPasswordNotSecured = "Unable to secure password.";

// The PHC string of a fresh Argon2id hash (m=19456, t=2, p=1, 16-byte salt,
// 32-byte hash) of a password of 10 to 1024 UTF-8 bytes; else one of the two
// sentences above.
Result<std::string> hash_password(std::string_view password);

// True when the password matches the stored PHC string, hashed with the
// algorithm, version and cost that the string names. False for anything it
// cannot parse and for costs beyond sane bounds (a crafted string in a
// restored file must not make sign-in allocate without limit).
bool verify_password(std::string_view stored, std::string_view password);

}  // namespace depot
