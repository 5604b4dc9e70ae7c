#pragma once
// Builders of SQL fragments for statements whose column lists vary. Column
// names always come from fixed lists in the program, never from input.
#include <string>
#include <vector>

namespace depot::database {

// name=?2, code=?3, ...: ?1 is left to the record id of "... WHERE id=?1".
std::vector<std::string> sql_assignments(const std::vector<std::string>& columns);

// ?first ... ?last, inclusive; empty when first > last.
std::vector<std::string> sql_placeholders(int first, int last);

// name=excluded.name, ... for "ON CONFLICT(id) DO UPDATE SET".
std::vector<std::string> sql_upsert_assignments(const std::vector<std::string>& columns);

// The parts joined by ",": a column, placeholder or assignment list.
std::string sql_list(const std::vector<std::string>& parts);

// A table or column name in double quotes, inner quotes doubled.
std::string sql_quoted_name(const std::string& name);

}  // namespace depot::database
