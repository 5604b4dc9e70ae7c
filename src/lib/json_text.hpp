#pragma once
// Pieces of JSON text written exactly as dump_json writes them, for replies
// that are built straight from database rows instead of from a JSON value:
// compact, strings in UTF-8 with only the quote, the backslash and the
// control characters escaped. Ill-formed UTF-8 is replaced by U+FFFD as the
// row mapping replaces it (replace_invalid_utf8), so a text read from a row
// comes out as dump_json writes the row's JSON value.
#include <cstdint>
#include <string>
#include <string_view>

namespace depot {

// Appends the text as a JSON string, quotes included.
void append_json_string(std::string& out, std::string_view text);

// The same without the enclosing quotes: a JSON string written piece by
// piece is the concatenation of its pieces' insides (pieces cut between
// whole UTF-8 sequences).
void append_json_string_inside(std::string& out, std::string_view text);

// The number of bytes append_json_string would append.
std::size_t json_string_size(std::string_view text);

// Appends the integer in decimal.
void append_json_integer(std::string& out, std::int64_t value);

}  // namespace depot
