/*
 * Routes the master-import operations to preview, template or import. It also builds the template
 * CSV: the entity's header labels joined by semicolons and ended by CR LF, returned to the caller
 * and optionally written to a file.
 */
#include <string>

#include "engine/catalog_fields.hpp"
#include "engine/master_import/master_import.hpp"
#include "engine/phase2/export_file_writer.hpp"

namespace depot {

// Always ";" separated with CR LF line ends and no byte-order mark, as the
// French spreadsheets that fill it in expect.
EngineResult master_import_template(AppState& state, const SessionUser& user, MasterEntity entity,
                                    const Json& args) {
  std::string text;
  for (const MasterColumn& column : master_header_aliases(entity)) {
    // A semicolon goes only between labels; for example, Nom;Description;Actif for categories.
    if (!text.empty()) text += ';';
    text += column.label;
  }
  text += "\r\n";
  const Json& path = record_value(args, "path");
  if (path.is_string()) {
    const auto& target = path.get_ref<const std::string&>();
    // Only a path with a CSV extension is written, and an existing file is replaced only when
    // replace_existing is the boolean true.
    if (!is_csv_extension(target)) return fail("INVALID_PATH");
    const Json& replace = record_value(args, "replace_existing");
    DEPOT_TRY_VOID(write_export_file(state, user.id, target, text, replace.is_boolean() && replace.get<bool>()));
  }
  // The text is returned whether or not a file was written.
  return Json{{"csv", text}};
}

EngineResult dispatch_master_import(AppState& state, const SessionUser& user, std::string_view operation,
                                    const Json& args) {
  // Checked here so that a name without a dot answers INVALID_INPUT rather than the parser's
  // UNKNOWN_OPERATION.
  if (operation.find('.') == std::string_view::npos) return fail("INVALID_INPUT");
  const auto parsed = parse_master_operation(operation);
  if (!parsed) return fail("UNKNOWN_OPERATION");
  switch (parsed->verb) {
    case MasterVerb::preview: return preview_master_import(state.connection, parsed->entity, args);
    case MasterVerb::template_csv: return master_import_template(state, user, parsed->entity, args);
    case MasterVerb::import: return apply_master_import(state, user, parsed->entity, args);
  }
  return fail("UNKNOWN_OPERATION");
}

}  // namespace depot
