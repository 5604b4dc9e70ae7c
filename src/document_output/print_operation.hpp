#pragma once
#include "engine/session_user.hpp"
#include "lib/app_state.hpp"
#include "lib/result.hpp"

namespace depot {

// commercial.print: the printable page of the arguments with the company's
// settings as letterhead, {"html": page}; with a `path` ending in ".html" the
// page is also written there through the export file writer.
EngineResult print_document_html(AppState& state, const SessionUser& user, const Json& args);

}  // namespace depot
