#include "engine/helpers.hpp"
#include "engine/phase2/export_file_writer.hpp"
#include "engine/phase2/stock_csv.hpp"
#include "engine/settings_operations.hpp"

namespace depot {

Result<JsonText> reports_csv(AppState& state, const SessionUser&, const Json&) {
  return build_stock_csv_reply(state.connection);
}

// Never replaces a file and never writes inside the data folder, where the
// database and its backups live. The CSV goes into the file as its lines are
// made, and the file takes its name only once it is whole.
EngineResult reports_export(AppState& state, const SessionUser& user, const Json& args) {
  const std::string path = DEPOT_TRY(required_path(args, "path"));
  const ExportTarget target = DEPOT_TRY(export_target(state, path));
  auto published = publish_streamed_export_file(
      state, target, [&](const ExportBytesWriter& write) { return write_stock_csv(state.connection, write); },
      ExistingFile::refuse, {user.id, "REPORT_EXPORTED"});
  // A name that is taken, even by a file that appeared meanwhile, is a path
  // this operation cannot use.
  if (!published) return fail(published.error() == "FILE_EXISTS" ? "INVALID_PATH" : published.error());
  return Json{{"ok", true}};
}

}  // namespace depot
