#include "document_output/print_operation.hpp"

#include "document_output/print_page.hpp"
#include "engine/helpers.hpp"
#include "engine/phase2/export_file_writer.hpp"

namespace depot {

EngineResult print_document_html(AppState& state, const SessionUser& user, const Json& args) {
  // The company rows are added to a copy, so the arguments must be an object
  // (none counts as an empty one).
  if (!args.is_null() && !args.is_object()) return fail("INVALID_INPUT");
  Json page_args = args.is_null() ? Json::object() : args;
  // Whatever the caller sent as `company` is replaced by the stored settings.
  page_args["company"] = DEPOT_TRY(query_json(state.connection, "SELECT key,value FROM settings", {}));
  const std::string page = DEPOT_TRY(render_print_document(page_args));

  const auto path = page_args.find("path");
  if (path != page_args.end() && path->is_string()) {
    const std::string& target = path->get_ref<const std::string&>();
    if (path_extension(target) != "html") return fail("INVALID_PATH");
    const auto replace = page_args.find("replace_existing");
    const bool replace_existing = replace != page_args.end() && replace->is_boolean() && replace->get<bool>();
    DEPOT_TRY_VOID(write_export_file(state, user.id, target, page, replace_existing));
  }
  return Json{{"html", page}};
}

}  // namespace depot
