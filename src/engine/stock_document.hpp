#pragma once
// The stock document handed to stock.post: its header and product lines, the
// strict reader from the operation's arguments, and the compact text that the
// request fingerprint digests.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "lib/result.hpp"

namespace depot {

struct Line {
  std::string product_id;
  std::int64_t quantity = 0;              // thousandths of the product's unit
  std::optional<std::int64_t> unit_cost;  // centimes per whole unit
};

// Members in the order of the record's keys, which is also the order of the
// compact serialisation.
struct Document {
  std::string kind;
  std::string date;
  std::string reference;
  std::optional<std::string> request_id;
  std::string external_reference;
  std::string warehouse_id;
  std::optional<std::string> destination_id;
  std::optional<std::string> supplier_id;
  std::optional<std::string> client_id;
  std::string reason;
  std::string notes;
  std::vector<Line> lines;
};

// A JSON integer within the signed 64-bit range (the JSON library keeps a
// non-negative one as unsigned); a fraction, an exponent or a larger number
// fails with INVALID_INPUT.
Result<std::int64_t> integer_from_json(const Json& value);

// Reads one line (object or array form). Checks keys, presence and JSON types
// only; any failure is INVALID_INPUT.
Result<Line> line_from_json(const Json& value);

// Reads the arguments of stock.post as a Document (object or array form).
// Unknown keys, missing required keys, wrong types and out-of-range integers
// fail with INVALID_INPUT.
Result<Document> document_from_json(const Json& value);

// The dispatcher's name for the same reader.
inline Result<Document> read_document(const Json& value) { return document_from_json(value); }

// One JSON object with the twelve keys in declared order, no white space,
// absent values as null. INVALID_INPUT when a text is not valid UTF-8.
Result<std::string> serialize_document(const Document& document);

}  // namespace depot
