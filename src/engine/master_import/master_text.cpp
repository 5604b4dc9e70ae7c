/*
 * Normalizes names for matching on import and digests JSON values. Names have whitespace runs
 * collapsed and are lowercased; a value's digest is the SHA-256 hex of its dumped JSON text.
 */
#include <unicode/locid.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utf8.h>

#include <cstdint>

#include "engine/master_import/master_import.hpp"
#include "engine/sha256_hex.hpp"
#include "lib/request_command.hpp"

namespace depot {

std::string normalize_name(std::string_view text) {
  std::string joined;
  bool pending_blank = false;
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
  const auto length = static_cast<int32_t>(text.size());
  for (int32_t i = 0; i < length;) {
    const int32_t start = i;
    UChar32 c;
    U8_NEXT(bytes, i, length, c);
    if (c >= 0 && u_isUWhiteSpace(c)) {
      // A blank is only remembered after some text, so leading whitespace is dropped and a
      // trailing run is never written: "  Big \t Box " becomes "big box".
      pending_blank = !joined.empty();
      continue;
    }
    if (pending_blank) joined += ' ';
    pending_blank = false;
    // A negative c marks an ill-formed sequence, which is copied byte for byte rather than treated
    // as blank.
    joined.append(text.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(i - start)));
  }
  std::string lower;
  icu::UnicodeString::fromUTF8(icu::StringPiece(joined.data(), static_cast<int32_t>(joined.size())))
      .toLower(icu::Locale::getRoot())
      .toUTF8String(lower);
  return lower;
}

Result<std::string> json_digest(const Json& value) { return sha256_hex(dump_json(value)); }

}  // namespace depot
