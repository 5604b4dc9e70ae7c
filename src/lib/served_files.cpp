/*
 * Decompresses every embedded file with Brotli once, into a map keyed by path. Any corrupt file
 * fails the whole set, and so does a missing start page. find strips any query or fragment and
 * sends the root to the start page.
 */
#include "lib/served_files.hpp"

#include <brotli/decode.h>

namespace depot {

namespace {

Result<std::string> brotli_decompress(std::span<const std::uint8_t> packed) {
  BrotliDecoderState* decoder = BrotliDecoderCreateInstance(nullptr, nullptr, nullptr);
  if (decoder == nullptr) return fail("out of memory");
  std::string out;
  const std::uint8_t* next_in = packed.data();
  size_t available_in = packed.size();
  // Starting at NEEDS_MORE_OUTPUT makes the loop run at least once.
  BrotliDecoderResult status = BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT;
  // Each pass decodes into a 16 KiB stack chunk and appends what was written. It repeats while the
  // decoder reports that its output space ran out.
  while (status == BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT) {
    std::uint8_t chunk[16384];
    std::uint8_t* next_out = chunk;
    size_t available_out = sizeof chunk;
    status = BrotliDecoderDecompressStream(decoder, &available_in, &next_in, &available_out, &next_out, nullptr);
    out.append(reinterpret_cast<const char*>(chunk), sizeof chunk - available_out);
  }
  BrotliDecoderDestroyInstance(decoder);
  // A truncated stream ends with a status other than success. Bytes left after a complete stream
  // also count as corrupt.
  if (status != BROTLI_DECODER_RESULT_SUCCESS || available_in != 0) return fail("corrupt compressed data");
  return out;
}

}  // namespace

Result<ServedFiles> ServedFiles::decompress(std::span<const EmbeddedFile> files) {
  ServedFiles served;
  for (const EmbeddedFile& file : files) {
    auto body = brotli_decompress(file.brotli);
    if (!body) return fail("embedded file " + std::string(file.path) + ": " + body.error());
    // A path that appears twice keeps only its last body.
    served.files_[std::string(file.path)] = ServedFile{std::string(file.mime_type), std::move(*body)};
  }
  if (!served.files_.contains(std::string(kStartPage)))
    return fail("the embedded interface has no " + std::string(kStartPage));
  return served;
}

const ServedFile* ServedFiles::find(std::string_view request_path) const {
  // With neither character present, find_first_of gives npos and the whole path is kept;
  // "/a.js?v=1" becomes "/a.js".
  request_path = request_path.substr(0, request_path.find_first_of("?#"));
  // A path of only a query, such as "?x", becomes empty and so maps to the start page.
  if (request_path == "/" || request_path.empty()) request_path = kStartPage;
  auto it = files_.find(std::string(request_path));
  return it == files_.end() ? nullptr : &it->second;
}

}  // namespace depot
