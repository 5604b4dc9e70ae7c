#pragma once
// The company logo is a small PNG or JPEG stored as a data URL. This check
// runs before a logo is saved and again before a stored one is printed, so no
// logo reaches a page unchecked. It reads the image header only.
#include <string_view>

#include "lib/result.hpp"

namespace depot {

// Accepts the empty text (no logo) or a "data:image/png;base64," /
// "data:image/jpeg;base64," URL of at most 350000 bytes whose canonical
// Base64 holds at most 256 KiB of image of 1..2048 × 1..2048 pixels;
// INVALID_INPUT otherwise.
Result<void> validate_logo_data_url(std::string_view text);

}  // namespace depot
