#pragma once
// The company profile: the letterhead of printed documents, kept as rows of
// the key/value table `settings`.
#include "database/sqlite.hpp"
#include "lib/result.hpp"

namespace depot {

// Every settings row as {key, value}, profile keys and the others alike.
EngineResult get_company(database::Connection& connection);

// Writes the profile keys given in args in one transaction: company, ice,
// address, phone and email are required, trade_name, city, document_note
// and logo keep their stored value when absent or null. Texts are stored as
// sent (not trimmed, may be empty). Any refused key leaves every setting as
// it was. Answers {ok: true}.
EngineResult save_company(database::Connection& connection, std::string_view actor_id, const Json& args);

}  // namespace depot
