/*
 * Builds the CSV replies by writing JSON text directly. Room is made first from the escaped CSV
 * size and any dumped rows; then the key, the escaped CSV, the rows and the closing brace are
 * appended.
 */
#include "engine/phase2/csv_reply.hpp"

#include "lib/json_text.hpp"
#include "lib/large_text.hpp"
#include "lib/request_command.hpp"

namespace depot {

namespace {

constexpr std::string_view kCsvKey = "{\"csv\":";
constexpr std::string_view kRowsKey = ",\"rows\":";

}  // namespace

JsonText csv_reply(std::string_view csv) {
  std::string text;
  make_room(text, kCsvKey.size() + json_string_size(csv) + 1);
  text += kCsvKey;
  append_json_string(text, csv);
  text += '}';
  return JsonText{std::move(text)};
}

JsonText csv_reply(std::string_view csv, const Json& rows) {
  // The rows are dumped first so that their length is known when the room is made.
  const std::string rows_text = dump_json(rows);
  std::string text;
  make_room(text, kCsvKey.size() + json_string_size(csv) + kRowsKey.size() + rows_text.size() + 1);
  text += kCsvKey;
  append_json_string(text, csv);
  text += kRowsKey;
  text += rows_text;
  text += '}';
  return JsonText{std::move(text)};
}

}  // namespace depot
