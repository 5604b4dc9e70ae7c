/*
 * Routes each named operation through authentication and permission checks to the code that
 * answers it. Five sign-in and info operations are answered first, with no permission lookup.
 * Names in kPhase2Operations get a fixed permission and, once authorised, go to the second
 * dispatcher. Names in kOwnOperations get their permission from a rule, are authorised, have their
 * arguments checked according to ReadHere, and only then run the handler found in the area tables.
 * Both public entries share dispatch and differ only in how they turn the Reply into a JSON value
 * or JSON text.
 */
#include "engine/dispatcher.hpp"

#include <algorithm>
#include <array>

#include "engine/handler_table.hpp"
#include "engine/helpers.hpp"
#include "engine/phase2/phase2_dispatcher.hpp"
#include "engine/sessions.hpp"
#include "engine/sign_in.hpp"
#include "engine/stock_document.hpp"
#include "lib/request_command.hpp"

namespace depot {

namespace {

// How the permission of one of the dispatcher's own operations is found.
enum class PermissionRule {
  fixed,            // the table's permission
  by_document_kind, // stock.post: from args.kind
  by_list_entity,   // catalog.list: entity + ".view" (".manage" for users and roles)
  by_manage_entity, // catalog.save, catalog.delete: entity + ".manage"
};

// What the dispatcher itself reads from args once the permission has passed.
enum class ReadHere { nothing, document, entity, entity_then_id, id, path, company };

// One row of kOwnOperations; permission is read only under PermissionRule::fixed and is left empty
// for the other rules.
struct OwnOperation {
  std::string_view name;
  PermissionRule rule;
  std::string_view permission;  // for PermissionRule::fixed
  ReadHere reads;
};

// Searched linearly, and the first row with a name wins. A name listed here without a registered
// handler still goes through its permission and argument checks before it answers
// UNKNOWN_OPERATION.
constexpr std::array<OwnOperation, 21> kOwnOperations = {{
    {"dashboard", PermissionRule::fixed, "stock.view", ReadHere::nothing},
    {"stock.post", PermissionRule::by_document_kind, "", ReadHere::document},
    {"audit.list", PermissionRule::fixed, "audit.view", ReadHere::nothing},
    {"reports.csv", PermissionRule::fixed, "reports.export", ReadHere::nothing},
    {"catalog.list", PermissionRule::by_list_entity, "", ReadHere::entity},
    {"catalog.save", PermissionRule::by_manage_entity, "", ReadHere::entity},
    {"catalog.delete", PermissionRule::by_manage_entity, "", ReadHere::entity_then_id},
    {"settings.get", PermissionRule::fixed, "settings.manage", ReadHere::nothing},
    {"settings.save", PermissionRule::fixed, "settings.manage", ReadHere::company},
    {"reports.stock", PermissionRule::fixed, "reports.view", ReadHere::nothing},
    {"stock.snapshot", PermissionRule::fixed, "stock.view", ReadHere::nothing},
    {"stock.movements", PermissionRule::fixed, "stock.view", ReadHere::nothing},
    {"reports.export", PermissionRule::fixed, "reports.export", ReadHere::path},
    {"backup.create", PermissionRule::fixed, "backup.manage", ReadHere::path},
    {"backup.restore", PermissionRule::fixed, "backup.manage", ReadHere::path},
    {"products.delete", PermissionRule::fixed, "products.manage", ReadHere::nothing},
    {"inventory.list", PermissionRule::fixed, "stock.view", ReadHere::nothing},
    {"inventory.lines", PermissionRule::fixed, "stock.view", ReadHere::id},
    {"inventory.create", PermissionRule::fixed, "stock.inventory", ReadHere::nothing},
    {"inventory.count", PermissionRule::fixed, "stock.inventory", ReadHere::nothing},
    {"inventory.validate", PermissionRule::fixed, "stock.inventory", ReadHere::id},
}};

struct Phase2Operation {
  std::string_view name;
  std::string_view permission;
};

// Looked up before kOwnOperations, so a name present in both tables would be routed to the second
// dispatcher.
constexpr std::array<Phase2Operation, 32> kPhase2Operations = {{
    {"company.get", "settings.manage"},
    {"company.save", "settings.manage"},
    {"products.bulk", "products.manage"},
    {"products.lookup", "products.view"},
    {"products.search", "products.view"},
    {"products.detail", "products.view"},
    {"products.import", "products.import"},
    {"products.preview", "products.import"},
    {"products.export", "products.export"},
    {"products.template", "products.export"},
    {"warehouses.detail", "warehouses.view"},
    {"backup.inspect", "backup.manage"},
    {"commercial.stock", "stock.view"},
    {"commercial.ledger", "stock.view"},
    {"commercial.documents", "stock.view"},
    {"commercial.document", "stock.view"},
    {"commercial.reverse", "stock.reverse"},
    {"commercial.report", "reports.view"},
    {"commercial.export", "reports.export"},
    {"commercial.print", "reports.export"},
    {"categories.import", "categories.manage"},
    {"categories.preview", "categories.manage"},
    {"categories.template", "categories.manage"},
    {"warehouses.import", "warehouses.manage"},
    {"warehouses.preview", "warehouses.manage"},
    {"warehouses.template", "warehouses.manage"},
    {"suppliers.import", "suppliers.manage"},
    {"suppliers.preview", "suppliers.manage"},
    {"suppliers.template", "suppliers.manage"},
    {"clients.import", "clients.manage"},
    {"clients.preview", "clients.manage"},
    {"clients.template", "clients.manage"},
}};

// The pointer refers to the constexpr table and stays valid for the whole program; it is null for
// an unknown name.
const OwnOperation* find_own_operation(std::string_view name) {
  auto found = std::ranges::find(kOwnOperations, name, &OwnOperation::name);
  return found == kOwnOperations.end() ? nullptr : &*found;
}

// The handler registered by one of the areas, or none while it is not built.
const HandlerEntry* find_handler(std::string_view name) {
  // The areas are searched in this fixed order, and the first entry carrying the name is used.
  for (auto table : {catalog_handlers(), stock_handlers(), inventory_handlers(), settings_handlers(),
                     backup_handlers(), dashboard_handlers()}) {
    auto found = std::ranges::find(table, name, &HandlerEntry::operation);
    if (found != table.end()) return &*found;
  }
  return nullptr;
}

// Maps the four posting kinds to their permissions; for example, kind "adjustment" needs
// "stock.adjust". A missing, non-string or other kind is INVALID_INPUT, and this happens before
// any session check.
Result<std::string> document_kind_permission(const Json& args) {
  if (!args.is_object()) return fail("INVALID_INPUT");
  auto kind = args.find("kind");
  if (kind == args.end() || !kind->is_string()) return fail("INVALID_INPUT");
  const auto& text = kind->get_ref<const std::string&>();
  if (text == "entry") return std::string("stock.entry");
  if (text == "exit") return std::string("stock.exit");
  if (text == "transfer") return std::string("stock.transfer");
  if (text == "adjustment") return std::string("stock.adjust");
  return fail("INVALID_INPUT");
}

// The entity as given decides between .manage and .view, so " users" asks
// for "users.view", which nobody holds.
Result<std::string> list_entity_permission(const Json& args) {
  const std::string entity = DEPOT_TRY(required_string(args, "entity"));
  const Json& given = *args.find("entity");  // present: required_string passed
  const bool manage_only = given == "users" || given == "roles";
  // For example, entity "products" gives "products.view", and "roles" gives "roles.manage".
  return entity + (manage_only ? ".manage" : ".view");
}

Result<std::string> own_permission(const OwnOperation& operation, const Json& args) {
  switch (operation.rule) {
    case PermissionRule::fixed: return std::string(operation.permission);
    case PermissionRule::by_document_kind: return document_kind_permission(args);
    case PermissionRule::by_list_entity: return list_entity_permission(args);
    // Uses the trimmed entity, so " clients " needs "clients.manage", unlike the list rule, which
    // compares the raw value.
    case PermissionRule::by_manage_entity: return DEPOT_TRY(required_string(args, "entity")) + ".manage";
  }
  // Reached only when rule holds a value outside the listed enumerators.
  return fail("UNKNOWN_OPERATION");
}

// Runs after authorize, so an unauthorised caller gets the permission error rather than an
// argument error. Nothing read here is passed on; the handler reads args again itself.
Result<void> read_arguments(ReadHere reads, const Json& args) {
  auto require = [&](std::string_view key) -> Result<void> {
    DEPOT_TRY(required_string(args, key));
    return {};
  };
  switch (reads) {
    case ReadHere::nothing: return {};
    case ReadHere::document:
      // Only the success of read_document is used; any failure it reports becomes INVALID_INPUT.
      if (!read_document(args)) return fail("INVALID_INPUT");
      return {};
    case ReadHere::entity: return require("entity");
    case ReadHere::entity_then_id:
      DEPOT_TRY_VOID(require("entity"));
      return require("id");
    case ReadHere::id: return require("id");
    case ReadHere::path:
      // Uses required_path, so a NUL byte answers INVALID_PATH instead of INVALID_INPUT.
      DEPOT_TRY(required_path(args, "path"));
      return {};
    case ReadHere::company: return require("company");
  }
  return {};
}

}  // namespace

// The returned view points at a string literal in the table, so it outlives the call.
std::optional<std::string_view> required_permission(std::string_view operation) {
  auto found = std::ranges::find(kPhase2Operations, operation, &Phase2Operation::name);
  if (found == kPhase2Operations.end()) return std::nullopt;
  return found->permission;
}

namespace {

Result<Reply> dispatch(AppState& state, const std::optional<std::string>& token, std::string_view operation,
                       Json args) {
  // These five have no permission lookup; auth.setup and auth.login take no token.
  if (operation == "auth.me") return auth_me(state, token);
  if (operation == "app.info") return app_info(state);
  if (operation == "auth.setup") return auth_setup(state, args);
  if (operation == "auth.login") return auth_login(state, args);
  if (operation == "auth.logout") return auth_logout(state, token);

  // Phase-two operations skip read_arguments and the handler tables, and args move on to
  // dispatch_phase2_operation.
  if (auto permission = required_permission(operation)) {
    const SessionUser user = DEPOT_TRY(authorize(state, token, *permission));
    return dispatch_phase2_operation(state, user, operation, std::move(args));
  }

  const OwnOperation* own = find_own_operation(operation);
  if (own == nullptr) return fail("UNKNOWN_OPERATION");
  // The permission is derived before the session is checked, so a malformed kind or entity answers
  // INVALID_INPUT even without a valid token.
  const std::string permission = DEPOT_TRY(own_permission(*own, args));
  const SessionUser user = DEPOT_TRY(authorize(state, token, permission));
  DEPOT_TRY_VOID(read_arguments(own->reads, args));
  // The handler lookup comes last, so an operation without a registered handler still passes
  // session, permission and argument checks before it answers UNKNOWN_OPERATION.
  const HandlerEntry* handler = find_handler(operation);
  if (handler == nullptr) return fail("UNKNOWN_OPERATION");
  return run_handler(*handler, state, user, args);
}

}  // namespace

EngineResult dispatch_operation(AppState& state, const std::optional<std::string>& token,
                                std::string_view operation, Json args) {
  Reply reply = DEPOT_TRY(dispatch(state, token, operation, std::move(args)));
  // A handler that wrote JSON text has it parsed back into a value; text that fails to parse
  // becomes STORAGE_ERROR instead of throwing.
  if (auto* text = std::get_if<JsonText>(&reply)) {
    Json value = Json::parse(text->text, nullptr, /*allow_exceptions=*/false);
    if (value.is_discarded()) return fail("STORAGE_ERROR");
    return value;
  }
  return std::get<Json>(std::move(reply));
}

Result<std::string> dispatch_operation_text(AppState& state, const std::optional<std::string>& token,
                                            std::string_view operation, Json args) {
  Reply reply = DEPOT_TRY(dispatch(state, token, operation, std::move(args)));
  // Text replies pass through unparsed, and JSON values are serialised with dump_json, so both
  // reach the caller as the same text form.
  if (auto* text = std::get_if<JsonText>(&reply)) return std::move(text->text);
  return dump_json(std::get<Json>(reply));
}

}  // namespace depot
