#pragma once
// The master-data import: categories, warehouses, suppliers and clients read
// from CSV files whose columns are recognised by name. "<entity>.preview"
// reviews a file and answers one verdict per row with a review_hash;
// "<entity>.import" reviews it again inside its write transaction and applies
// it only when the hash is unchanged; "<entity>.template" hands out the empty
// layout.
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "database/sqlite.hpp"
#include "engine/session_user.hpp"
#include "lib/app_state.hpp"
#include "lib/result.hpp"

namespace depot {

enum class MasterEntity { categories, warehouses, suppliers, clients };
enum class MasterVerb { preview, template_csv, import };

struct MasterOperation {
  MasterEntity entity;
  MasterVerb verb;
};

// One CSV column: its header label and the record field it fills.
struct MasterColumn {
  std::string_view label;
  std::string_view field;
};

// "<entity>.<verb>" for the four entities and the three verbs, exactly; none
// for any other name.
std::optional<MasterOperation> parse_master_operation(std::string_view operation);

// The entity's name, which is also its table's name.
std::string_view master_entity_name(MasterEntity entity);

// The entity's columns in template order.
const std::vector<MasterColumn>& master_header_aliases(MasterEntity entity);

// Suppliers and clients.
inline bool is_party(MasterEntity entity) {
  return entity == MasterEntity::suppliers || entity == MasterEntity::clients;
}

// White_Space runs collapsed to one blank, the ends dropped, then full
// Unicode lower case: letter case is ignored, accents still count.
std::string normalize_name(std::string_view text);

// SHA-256 of the value's compact JSON text as 64 lower-case hex digits.
Result<std::string> json_digest(const Json& value);

// The review: {entity, policy, rows, review_hash}. File-level failures end the
// call (INVALID_INPUT, IMPORT_LIMIT, INVALID_CSV, MASTER_HEADERS, a mapped
// storage code); row failures become rejected rows. Writes nothing.
EngineResult preview_master_import(database::Connection& connection, MasterEntity entity, const Json& args);

// Applies a reviewed file when the fresh review's hash equals `review_hash`.
EngineResult apply_master_import(AppState& state, const SessionUser& user, MasterEntity entity, const Json& args);

// {csv}: the header labels; also written to `path` when that is a string.
EngineResult master_import_template(AppState& state, const SessionUser& user, MasterEntity entity,
                                    const Json& args);

// The twelve operations. INVALID_INPUT for a name without ".",
// UNKNOWN_OPERATION for any other name that is not one of them.
EngineResult dispatch_master_import(AppState& state, const SessionUser& user, std::string_view operation,
                                    const Json& args);

}  // namespace depot
