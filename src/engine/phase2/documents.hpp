#pragma once
// The stock documents as the documents view sees them: the list, one
// document with its lines, and the reversal that cancels a document.
#include "engine/session_user.hpp"
#include "lib/app_state.hpp"
#include "lib/result.hpp"

namespace depot {

// A document's status is never stored: it is "cancelled" once a reversal
// names it as the original, else "validated". Expects the documents table
// under the alias d.
inline constexpr const char* kDocumentStatusColumn =
    "CASE WHEN EXISTS(SELECT 1 FROM reversals r WHERE r.original_id=d.id) THEN 'cancelled' ELSE 'validated' END "
    "AS status";

// commercial.documents: newest first, filtered by `search` on the reference
// or the reason, paged by `limit` and `offset`.
EngineResult list_documents(AppState& state, const SessionUser& user, const Json& args);

// commercial.document: {header, lines, company, related}; NOT_FOUND for an
// unknown id.
EngineResult get_document(AppState& state, const SessionUser& user, const Json& args);

// commercial.reverse: posts the adjustment that negates a document and
// records the pair. Reply {id, reference}, or {id, replayed: true} when the
// document was reversed before.
EngineResult reverse_document(AppState& state, const SessionUser& user, const Json& args);

}  // namespace depot
