/*
 * Reads and writes the company profile in the settings table. Saving walks kProfileKeys in order
 * inside one immediate transaction. profile_value checks each key's argument, each accepted value
 * is upserted at once, and an audit row is written before the commit.
 */
#include "engine/phase2/company_profile.hpp"

#include <array>

#include "document_output/logo_check.hpp"
#include "engine/catalog_queries.hpp"
#include "engine/helpers.hpp"
#include "engine/text_rules.hpp"

namespace depot {

namespace {

struct ProfileKey {
  std::string_view key;
  bool required;
};

// The order only decides which refusal is reported first, since each value is written as soon as
// it passes.
constexpr std::array<ProfileKey, 9> kProfileKeys{{
    {"company", true},
    {"ice", true},
    {"address", true},
    {"phone", true},
    {"email", true},
    {"trade_name", false},
    {"city", false},
    {"document_note", false},
    {"logo", false},
}};

constexpr std::size_t kMaxProfileTextBytes = 2000;

// Line feeds are allowed (a postal address takes several lines); every other
// control character is refused.
bool profile_text_ok(std::string_view text) {
  return text.size() <= kMaxProfileTextBytes && !has_control_other_than_line_feed(text);
}

// The value to store for one key, none for an optional key left out, or
// INVALID_INPUT.
Result<std::optional<std::string>> profile_value(const Json& args, const ProfileKey& profile_key) {
  const Json* value = nullptr;
  if (args.is_object()) {
    auto found = args.find(profile_key.key);
    // A null counts as absent, so it either fails a required key or leaves an optional one
    // untouched.
    if (found != args.end() && !found->is_null()) value = &*found;
  }
  if (value == nullptr) {
    if (profile_key.required) return fail("INVALID_INPUT");
    return std::nullopt;
  }
  if (!value->is_string()) return fail("INVALID_INPUT");
  const std::string& text = value->get_ref<const std::string&>();
  // The logo is checked only by the data URL validator, not by the text length and
  // control-character rule.
  if (profile_key.key == "logo") {
    DEPOT_TRY_VOID(validate_logo_data_url(text));
  } else if (!profile_text_ok(text)) {
    return fail("INVALID_INPUT");
  }
  return text;
}

}  // namespace

EngineResult get_company(database::Connection& connection) {
  return query_json(connection, "SELECT key,value FROM settings", {});
}

EngineResult save_company(database::Connection& connection, std::string_view actor_id, const Json& args) {
  auto transaction = DEPOT_TRY(begin_immediate(connection));
  for (const ProfileKey& profile_key : kProfileKeys) {
    const auto value = DEPOT_TRY(profile_value(args, profile_key));
    if (!value) continue;
    DEPOT_TRY_VOID(execute_statement(
        connection, "INSERT INTO settings(key,value) VALUES(?2,?1) ON CONFLICT(key) DO UPDATE SET value=excluded.value",
        {*value, std::string(profile_key.key)}));
  }
  DEPOT_TRY_VOID(write_audit(connection, actor_id, "COMPANY_UPDATED", ""));
  DEPOT_TRY_VOID(commit(transaction));
  return Json{{"ok", true}};
}

}  // namespace depot
