#pragma once
// The company logo is one settings text: a data URL of a small PNG or JPEG.
// The same check guards saving it and placing a stored one on a page, so a
// logo written into the database by other means never reaches a page
// unchecked.
#include <string_view>

#include "lib/result.hpp"

namespace depot {

// Accepts the empty text (no logo) or a "data:image/png;base64," /
// "data:image/jpeg;base64," URL whose canonical Base64 holds at most 256 KiB
// and whose header gives 1..2048 pixels each way. Only the header is read,
// never the pixels. Every refusal is INVALID_INPUT.
Result<void> validate_logo_data_url(std::string_view text);

}  // namespace depot
