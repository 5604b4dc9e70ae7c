#pragma once
// The two guards of a PDF job: the target is checked before any window is
// made, and again with the finished bytes just before they are written (time
// has passed and the disk may have changed). Both run under the application
// state's mutex on the job's session token and print arguments (`path`,
// `replace_existing`).
#include <optional>
#include <string>
#include <string_view>

#include "lib/app_state.hpp"
#include "lib/result.hpp"

namespace depot {

inline constexpr std::size_t kMaxPdfBytes = 67'108'864;

// UNAUTHORIZED / FORBIDDEN without reports.export; INVALID_PATH unless `path`
// is an absolute ".pdf" name (any letter case) in an existing folder outside
// the data folder whose target is absent or a plain file; FILE_EXISTS for an
// existing file unless replace_existing is the boolean true.
Result<void> check_document_pdf_path(AppState& state, const std::optional<std::string>& token, const Json& args);

// Checks the path again and the bytes (PDF_ERROR unless they look like one
// complete PDF file), then writes them through the export file writer with
// the session user as actor.
Result<void> save_pdf_export(AppState& state, const std::optional<std::string>& token, const Json& args,
                             std::string_view pdf);

// 5 to 64 MiB, "%PDF-" first, and a "%%EOF" ending within the last 1024 bytes.
bool is_complete_pdf(std::string_view bytes);

}  // namespace depot
