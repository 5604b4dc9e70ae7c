/*
 * Guards a PDF export: check_document_pdf_path checks the permission, the chosen path and the
 * target's entry, and save_pdf_export repeats that check, then checks the bytes and hands them to
 * write_export_file. A non-object `args`, a non-text `path` or a non-boolean `replace_existing`
 * count as absent.
 */
#include "document_output/pdf_export.hpp"

#include <filesystem>

#include "database/chosen_path.hpp"
#include "engine/phase2/export_file_writer.hpp"
#include "engine/sessions.hpp"

namespace depot {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kExportPermission = "reports.export";

const Json* find_arg(const Json& args, std::string_view key) {
  if (!args.is_object()) return nullptr;
  const auto it = args.find(key);
  return it == args.end() ? nullptr : &*it;
}

std::optional<std::string> path_arg(const Json& args) {
  const Json* path = find_arg(args, "path");
  if (path == nullptr || !path->is_string()) return std::nullopt;
  return path->get<std::string>();
}

bool replace_existing_arg(const Json& args) {
  const Json* replace = find_arg(args, "replace_existing");
  // Only the boolean true; "true" or 1 mean no replacing.
  return replace != nullptr && replace->is_boolean() && replace->get<bool>();
}

bool is_pdf_extension(std::string_view path) {
  const auto extension = path_extension(path);
  // path_extension gives the extension without its dot (the print operation compares it with
  // "html"); exactly three letters, ASCII case folded, so "PDF" and "Pdf" pass.
  if (!extension || extension->size() != 3) return false;
  const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
  return lower((*extension)[0]) == 'p' && lower((*extension)[1]) == 'd' && lower((*extension)[2]) == 'f';
}

// The target's own entry, links not followed: absent is fine, a plain file
// only when it may be replaced, anything else (a folder, a link) never.
Result<void> check_target_entry(const fs::path& target, bool replace_existing) {
  std::error_code error;
  const fs::file_status status = fs::symlink_status(target, error);
  // not_found is tested before the error code, so an absent target passes whatever that code
  // holds.
  if (status.type() == fs::file_type::not_found) return {};
  if (error) return fail("INVALID_PATH");
  if (!fs::is_regular_file(status)) return fail("INVALID_PATH");
  if (!replace_existing) return fail("FILE_EXISTS");
  return {};
}

}  // namespace

bool is_complete_pdf(std::string_view bytes) {
  constexpr std::size_t kTailBytes = 1024;
  if (bytes.size() < 5 || bytes.size() > kMaxPdfBytes || !bytes.starts_with("%PDF-")) return false;
  const auto end_marker = bytes.rfind("%%EOF");
  if (end_marker == std::string_view::npos) return false;
  // Index of the final "F". With 2000 bytes, a marker at 972 leaves 1023 bytes after it and
  // passes; at 970 the sum is 1998 and fails.
  const std::size_t last_byte = end_marker + 4;
  return last_byte + kTailBytes >= bytes.size();
}

Result<void> check_document_pdf_path(AppState& state, const std::optional<std::string>& token, const Json& args) {
  DEPOT_TRY(authorize(state, token, kExportPermission));
  const auto path = path_arg(args);
  if (!path) return fail("INVALID_PATH");
  const fs::path target = DEPOT_TRY(database::check_chosen_path(*path));
  // The extension is read from the text as given, not from the path returned by the check.
  if (!is_pdf_extension(*path)) return fail("INVALID_PATH");
  const fs::path folder = DEPOT_TRY(export_folder_outside_data(state, target));
  // The entry checked is the returned folder joined with the target's file name.
  return check_target_entry(folder / target.filename(), replace_existing_arg(args));
}

Result<void> save_pdf_export(AppState& state, const std::optional<std::string>& token, const Json& args,
                             std::string_view pdf) {
  DEPOT_TRY_VOID(check_document_pdf_path(state, token, args));
  // The path is checked before the bytes, so a bad path reports its own error even when the bytes
  // are bad too.
  if (!is_complete_pdf(pdf)) return fail("PDF_ERROR");
  const SessionUser user = DEPOT_TRY(authorize(state, token, kExportPermission));
  const auto path = path_arg(args);
  if (!path) return fail("INVALID_PATH");
  return write_export_file(state, user.id, *path, pdf, replace_existing_arg(args));
}

}  // namespace depot
