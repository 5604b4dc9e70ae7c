/*
 * Reviews a master-data CSV without writing anything. Header cells are matched to record fields,
 * and every stored record is indexed by its identity and fallback keys. Each data row is built
 * into a record, checked, matched to at most one stored record, and given a create, update, skip
 * or reject verdict. Keys and stored ids accepted from earlier rows refuse later duplicates in the
 * same file. The reply's review_hash is the value apply_master_import compares to decide that the
 * rows are unchanged.
 */
#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <cstdint>
#include <map>
#include <set>

#include "engine/catalog_fields.hpp"
#include "engine/catalog_guards.hpp"
#include "engine/helpers.hpp"
#include "engine/master_import/master_import.hpp"
#include "engine/phase2/csv_reader.hpp"
#include "engine/phase2/formula_guard.hpp"
#include "engine/phase2/import_policy.hpp"
#include "lib/request_command.hpp"
#include "lib/utf8.hpp"

namespace depot {

namespace {

// These limits count bytes, not characters, so a name with many accented letters reaches the limit
// sooner.
constexpr std::size_t kMaxNameBytes = 200;
constexpr std::size_t kMaxCodeBytes = 80;

// The record field of each header cell, in header order.
Result<std::vector<std::string>> read_header(MasterEntity entity, const CsvRecord& header) {
  const auto& columns = master_header_aliases(entity);
  std::vector<std::string> fields;
  for (const std::string& cell : header) {
    // Headers match after normalize_name, either by French label or by field name; for example, "
    // Téléphone " and "phone" both give phone.
    const std::string key = normalize_name(cell);
    std::string field;
    for (const MasterColumn& column : columns) {
      if (normalize_name(column.label) == key || column.field == key) {
        field = column.field;
        break;
      }
    }
    // Two extra aliases: description fills notes even for entities whose label is Notes, and
    // raison sociale fills name.
    if (field.empty() && key == "description") field = "notes";
    if (field.empty() && key == "raison sociale") field = "name";
    // An unknown header, or a second header for the same field, rejects the whole file.
    if (field.empty() || std::ranges::find(fields, field) != fields.end()) return fail("MASTER_HEADERS");
    fields.push_back(std::move(field));
  }
  const auto provides = [&](std::string_view field) { return std::ranges::find(fields, field) != fields.end(); };
  // Every entity needs a name column, and warehouses also need a code; any other column may be
  // absent.
  if (!provides("name")) return fail("MASTER_HEADERS");
  if (entity == MasterEntity::warehouses && !provides("code")) return fail("MASTER_HEADERS");
  return fields;
}

std::string text_of(const Json& record, std::string_view key) {
  const Json& value = record_value(record, key);
  return value.is_string() ? value.get<std::string>() : std::string{};
}

std::string ascii_lower(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return lower;
}

std::optional<std::string> master_identity_key(MasterEntity entity, const Json& record) {
  switch (entity) {
    case MasterEntity::categories: return normalize_name(text_of(record, "name"));
    // Warehouse codes compare with surrounding white space removed and ASCII letters lowered;
    // other letters keep their case.
    case MasterEntity::warehouses: return ascii_lower(trim_white_space(text_of(record, "code")));
    case MasterEntity::suppliers:
    case MasterEntity::clients: {
      const std::string ice = text_of(record, "ice");
      // A party without an ICE has no primary key and can only be recognised through the fallback
      // key.
      if (ice.empty()) return std::nullopt;
      return "ice:" + ice;
    }
  }
  return std::nullopt;
}

std::optional<std::string> master_fallback_key(MasterEntity entity, const Json& record) {
  if (!is_party(entity)) return std::nullopt;
  Json values = Json::array();
  // The fallback key is the JSON text of the normalized name, address, email and phone. It needs a
  // name, an address, and an email or a phone; for example, ["n","a","","1"].
  for (const char* field : {"name", "address", "email", "phone"}) {
    values.push_back(normalize_name(text_of(record, field)));
  }
  if (values[0].get_ref<const std::string&>().empty() || values[1].get_ref<const std::string&>().empty()) {
    return std::nullopt;
  }
  if (values[2].get_ref<const std::string&>().empty() && values[3].get_ref<const std::string&>().empty()) {
    return std::nullopt;
  }
  return dump_json(values);
}

// Control characters other than the line feed, and ill-formed UTF-8.
bool has_forbidden_character(std::string_view text) {
  // Ill-formed text is refused before any decoding.
  if (!is_valid_utf8(text)) return true;
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
  const auto length = static_cast<int32_t>(text.size());
  for (int32_t i = 0; i < length;) {
    UChar32 c;
    U8_NEXT(bytes, i, length, c);
    if (c == '\n') continue;
    // Refuses C0 controls other than line feed (tab and carriage return included), as well as DEL
    // and the C1 range.
    if (c < 0x20 || (c >= 0x7F && c <= 0x9F)) return true;
  }
  return false;
}

bool has_white_space(std::string_view text) {
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
  const auto length = static_cast<int32_t>(text.size());
  for (int32_t i = 0; i < length;) {
    UChar32 c;
    U8_NEXT(bytes, i, length, c);
    // The c >= 0 test skips the negative value that U8_NEXT yields for an ill-formed sequence.
    if (c >= 0 && u_isUWhiteSpace(c)) return true;
  }
  return false;
}

Result<std::int64_t> read_active(std::string_view cell) {
  const std::string word = normalize_name(cell);
  // The cell is matched after normalize_name, so OUI, True or " 1 " are read too; any other word,
  // the empty cell included, rejects the row.
  if (word == "1" || word == "oui" || word == "true") return 1;
  if (word == "0" || word == "non" || word == "false") return 0;
  return fail("MASTER_ACTIVE");
}

bool is_ice(std::string_view ice) {
  // An ICE is exactly 15 ASCII digits.
  return ice.size() == 15 && std::ranges::all_of(ice, [](char c) { return c >= '0' && c <= '9'; });
}

bool is_email(std::string_view email) {
  // Only the shape is checked: exactly one @, not at either end, and no white space; for example,
  // a@b passes, while a@@b and @b fail.
  if (has_white_space(email) || std::ranges::count(email, '@') != 1) return false;
  return email.front() != '@' && email.back() != '@';
}

// Steps 2 to 6 of a row: the record built from the cells and checked alone.
Result<Json> read_row_record(MasterEntity entity, const std::vector<std::string>& fields, const CsvRecord& cells) {
  Json record = Json::object();
  // Every field starts empty and active starts at 1, so columns absent from the file have defined
  // values before the cells overwrite them.
  for (const MasterColumn& column : master_header_aliases(entity)) record[column.field] = "";
  record["active"] = 1;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    // Each cell loses its formula guard and surrounding white space before it is checked and
    // stored.
    const std::string_view cell = trim_white_space(without_formula_guard(cells[i]));
    if (has_forbidden_character(cell)) return fail("INVALID_INPUT");
    if (fields[i] == "active") {
      record["active"] = DEPOT_TRY(read_active(cell));
    } else {
      record[fields[i]] = std::string(cell);
    }
  }
  const std::string name = text_of(record, "name");
  if (name.empty()) return fail("MASTER_NAME");
  // An empty name gives MASTER_NAME, while an overlong one gives INVALID_INPUT.
  if (name.size() > kMaxNameBytes) return fail("INVALID_INPUT");
  if (entity == MasterEntity::warehouses) {
    const std::size_t code_bytes = text_of(record, "code").size();
    // The code's byte count is taken after trimming, so a code of blanks alone fails as empty.
    if (code_bytes < 1 || code_bytes > kMaxCodeBytes) return fail("MASTER_CODE");
  }
  if (is_party(entity)) {
    // ICE and email are checked only when they are given.
    if (const std::string ice = text_of(record, "ice"); !ice.empty() && !is_ice(ice)) return fail("MASTER_ICE");
    if (const std::string email = text_of(record, "email"); !email.empty() && !is_email(email)) {
      return fail("MASTER_EMAIL");
    }
  }
  return record;
}

using KeyIndex = std::map<std::string, std::vector<std::size_t>, std::less<>>;

// The stored records and their keys; one key may list several records.
struct ExistingRecords {
  // Stored rows as query_json answers them; the index vectors below hold positions in this array.
  Json rows;
  KeyIndex primary;
  KeyIndex fallback;
};

Result<ExistingRecords> read_existing(database::Connection& connection, MasterEntity entity) {
  ExistingRecords existing{
      .rows = DEPOT_TRY(query_json(connection, "SELECT * FROM " + std::string(master_entity_name(entity)), {})),
      .primary = {},
      .fallback = {}};
  for (std::size_t i = 0; i < existing.rows.size(); ++i) {
    // A key shared by several stored rows lists all of them, and recognise turns such a key into
    // MASTER_AMBIGUOUS.
    if (auto key = master_identity_key(entity, existing.rows[i])) existing.primary[*key].push_back(i);
    if (auto key = master_fallback_key(entity, existing.rows[i])) existing.fallback[*key].push_back(i);
  }
  return existing;
}

// What one review has accepted so far: one file may not describe one record
// twice.
struct AcceptedKeys {
  std::set<std::string, std::less<>> primary;
  std::set<std::string, std::less<>> fallback;
  std::set<std::string, std::less<>> ids;
};

// The row's recognised stored record (its index), none for a new record.
Result<std::optional<std::size_t>> recognise(const ExistingRecords& existing, const std::optional<std::string>& primary,
                                             const std::optional<std::string>& fallback, const Json& record) {
  // The primary key is tried first and decides alone when it is found; the fallback is used only
  // when the primary key is absent or unknown.
  if (primary) {
    if (auto found = existing.primary.find(*primary); found != existing.primary.end()) {
      if (found->second.size() > 1) return fail("MASTER_AMBIGUOUS");
      return std::optional<std::size_t>{found->second.front()};
    }
  }
  if (fallback) {
    if (auto found = existing.fallback.find(*fallback); found != existing.fallback.end()) {
      if (found->second.size() > 1) return fail("MASTER_AMBIGUOUS");
      const std::size_t index = found->second.front();
      const std::string stored_ice = text_of(existing.rows[index], "ice");
      const std::string row_ice = text_of(record, "ice");
      // A fallback match is refused when both sides carry different ICEs. A stored record without
      // an ICE can still be matched by a row that has one.
      if (!stored_ice.empty() && !row_ice.empty() && stored_ice != row_ice) return fail("MASTER_IDENTITY_CONFLICT");
      return std::optional<std::size_t>{index};
    }
  }
  // An empty optional means a new record, as distinct from a failure.
  return std::optional<std::size_t>{};
}

// References shared by every row of one review; accepted is the only part that review_row changes.
struct ReviewContext {
  database::Connection& connection;
  MasterEntity entity;
  const std::string& policy;
  const std::vector<std::string>& fields;
  const ExistingRecords& existing;
  AcceptedKeys& accepted;
};

// Steps 1 to 12 of one data record: its verdict, or the code that rejects it.
Result<Json> review_row(ReviewContext& review, const CsvRecord& cells) {
  // A cell count that differs from the header's rejects only this row, as INVALID_CSV.
  if (cells.size() != review.fields.size()) return fail("INVALID_CSV");
  Json record = DEPOT_TRY(read_row_record(review.entity, review.fields, cells));
  const auto primary = master_identity_key(review.entity, record);
  const auto fallback = master_fallback_key(review.entity, record);
  // A row needs at least one key, both to be matched and to be checked for duplicates.
  if (!primary && !fallback) return fail("MASTER_IDENTITY");
  const auto found = DEPOT_TRY(recognise(review.existing, primary, fallback, record));
  const Json* stored = found ? &review.existing.rows[*found] : nullptr;
  const std::string stored_id = stored != nullptr ? text_of(*stored, "id") : std::string{};

  AcceptedKeys& accepted = review.accepted;
  // A duplicate is caught by either key, or by the stored record it resolves to, so two rows
  // reaching one record through different keys still collide. A rejected row adds nothing, since
  // it returns before the inserts below.
  if ((primary && accepted.primary.contains(*primary)) || (fallback && accepted.fallback.contains(*fallback)) ||
      (stored != nullptr && accepted.ids.contains(stored_id))) {
    return fail("DUPLICATE_REFERENCE");
  }

  if (stored != nullptr) {
    // Columns missing from the file keep the stored values, so a partial file changes only what it
    // carries.
    for (const MasterColumn& column : master_header_aliases(review.entity)) {
      if (std::ranges::find(review.fields, column.field) == review.fields.end()) {
        record[column.field] = record_value(*stored, column.field);
      }
    }
    // An empty ICE in the row does not erase a stored one.
    if (is_party(review.entity) && text_of(record, "ice").empty()) record["ice"] = record_value(*stored, "ice");
    if (review.entity == MasterEntity::clients) record["contact"] = record_value(*stored, "contact");
    const Json& active = record["active"];
    // Deactivating a record under the update policy must pass ensure_not_in_use; under any other
    // policy the row is skipped, so nothing is checked.
    if (review.policy == "update" && active.is_number_integer() && active.get<std::int64_t>() == 0) {
      DEPOT_TRY_VOID(ensure_not_in_use(review.connection, master_entity_name(review.entity), stored_id));
    }
  }

  if (primary) accepted.primary.insert(*primary);
  if (fallback) accepted.fallback.insert(*fallback);
  if (stored != nullptr) accepted.ids.insert(stored_id);
  // A null id tells write_row to draw a fresh one.
  record["id"] = stored != nullptr ? Json(stored_id) : Json(nullptr);

  Json verdict{{"existing", stored != nullptr}, {"record", std::move(record)}, {"error", nullptr}};
  if (stored == nullptr) {
    verdict["action"] = "create";
    verdict["existingDigest"] = nullptr;
  } else {
    // Any policy other than update turns a recognised row into a skip.
    verdict["action"] = review.policy == "update" ? "update" : "skip";
    // The stored record's digest enters the hash, so an edit to that record between preview and
    // import changes review_hash.
    verdict["existingDigest"] = DEPOT_TRY(json_digest(*stored));
  }
  return verdict;
}

}  // namespace

EngineResult preview_master_import(database::Connection& connection, MasterEntity entity, const Json& args) {
  const Json& csv = record_value(args, "csv");
  if (!csv.is_string()) return fail("INVALID_INPUT");
  const CsvRecords records = DEPOT_TRY(read_csv(csv.get_ref<const std::string&>()));
  // An empty file, or a header without data rows, is INVALID_CSV.
  if (records.size() < 2) return fail("INVALID_CSV");
  const std::string policy = DEPOT_TRY(read_import_policy(args));
  const std::vector<std::string> fields = DEPOT_TRY(read_header(entity, records.front()));
  const ExistingRecords existing = DEPOT_TRY(read_existing(connection, entity));

  AcceptedKeys accepted;
  ReviewContext review{connection, entity, policy, fields, existing, accepted};
  Json rows = Json::array();
  for (std::size_t index = 1; index < records.size(); ++index) {
    const auto row_number = static_cast<std::int64_t>(csv_row_number(index));
    auto verdict = review_row(review, records[index]);
    if (verdict) {
      (*verdict)["row"] = row_number;
      rows.push_back(std::move(*verdict));
    } else {
      // A failing row becomes a reject verdict carrying its code instead of ending the review.
      rows.push_back({{"row", row_number},
                      {"action", "reject"},
                      {"existing", false},
                      {"record", nullptr},
                      {"error", verdict.error()}});
    }
  }
  Json reply{{"entity", master_entity_name(entity)}, {"policy", policy}, {"rows", std::move(rows)}};
  // The hash covers the entity, the policy and every row verdict; it is added afterwards, so it is
  // not part of its own input.
  reply["review_hash"] = DEPOT_TRY(json_digest(reply));
  return reply;
}

}  // namespace depot
