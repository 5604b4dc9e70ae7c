#pragma once
// The printable page: one self-contained HTML document (its own style sheet,
// no script, no outside resource, the logo inline as a data URL) built from
// the print arguments alone. It reads no database and keeps no state.
#include <optional>
#include <string>

#include "lib/result.hpp"

namespace depot {

inline constexpr std::size_t kMaxPrintTitleBytes = 2000;
inline constexpr std::size_t kMaxPrintHeaders = 40;
inline constexpr std::size_t kMaxPrintRows = 2000;
inline constexpr std::size_t kMaxPrintDetails = 40;

// The page, or INVALID_INPUT / PRINT_LIMIT; nothing is returned in part.
// `args` holds title, headers, rows, details, language, orientation,
// show_logo, show_contacts, show_ice and, when a letterhead is wanted,
// company (the settings rows as {key, value} objects). column_kinds, when
// given, says for each header what its column holds: "text", "code", "date"
// or "figure"; without it each cell is judged by its own text.
Result<std::string> render_print_document(const Json& args);

// The logo text unless it is absent or empty, or show_logo is false.
std::optional<std::string> logo_if_shown(const std::optional<std::string>& logo, const Json& args);

// The first company row whose key is "logo" / "document_note", if any.
const Json* find_logo_setting(const Json& company);
const Json* find_document_note(const Json& company);

}  // namespace depot
