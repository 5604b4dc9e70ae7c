#include "engine/phase2/report_operations.hpp"

#include "engine/phase2/export_file_writer.hpp"
#include "engine/phase2/movement_ledger.hpp"
#include "engine/phase2/report_builder.hpp"
#include "engine/phase2/report_csv.hpp"

namespace depot {

namespace {

const Json* argument(const Json& args, const char* key) {
  if (!args.is_object()) return nullptr;
  auto found = args.find(key);
  return found == args.end() ? nullptr : &*found;
}

// The CSV is written line by line as the report's rows are read, straight
// into the reply, and kept as it is for the file when there is one.
Result<JsonText> export_report(AppState& state, const SessionUser& user, const Json& args) {
  const Json* path = argument(args, "path");
  const bool to_file = path != nullptr && path->is_string();
  ReportCsvText csv_text(report_name(args), to_file ? ReportCsvText::Kept::csv_too : ReportCsvText::Kept::reply_only);
  const Json report = DEPOT_TRY(build_report(state.connection, args, true, &csv_text));
  if (to_file) {
    const Json* replace = argument(args, "replace_existing");
    const bool replace_existing = replace != nullptr && replace->is_boolean() && replace->get<bool>();
    DEPOT_TRY_VOID(write_export_file(state, user.id, path->get<std::string>(), csv_text.csv(), replace_existing));
  }
  return std::move(csv_text).reply(report["total"]);
}

}  // namespace

EngineResult ledger_operation(AppState& state, const SessionUser&, const Json& args) {
  return movement_ledger(state.connection, args, false);
}

EngineResult report_operation(AppState& state, const SessionUser&, const Json& args) {
  return build_report(state.connection, args, false);
}

Result<JsonText> export_report_operation(AppState& state, const SessionUser& user, const Json& args) {
  return export_report(state, user, args);
}

Result<JsonText> export_products_operation(AppState& state, const SessionUser& user, const Json& args) {
  // The catalogue key is added to a copy: no arguments count as none given,
  // anything else that is not an object cannot take it.
  if (!args.is_null() && !args.is_object()) return fail("INVALID_INPUT");
  Json catalog_args = args.is_null() ? Json::object() : args;
  catalog_args["report"] = "catalog";
  return export_report(state, user, catalog_args);
}

}  // namespace depot
