#pragma once
// WHERE clauses assembled from fixed condition texts for the filters a caller
// actually gave. A condition written to hold for an empty filter
// ("?1='' OR col=?1") keeps SQLite from using the index of that column, so
// each list adds only the conditions of its non-empty filters. A condition is
// program text with one `?` per value; the values are bound in the same order.
// Nothing the caller sends ever becomes SQL text.
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "database/sqlite.hpp"

namespace depot {

// The search text of a "contains" condition, case-folded: pair it with
// "folded_contains(column,?)" (database/folded_search.hpp). The text matches
// itself only, letter case aside: %, _ and the backslash are plain characters.
std::string contains_needle(std::string_view text);

class SqlConditions {
 public:
  // Adds `condition`, joined to the others by AND; `values` bind its `?`s.
  void add(std::string_view condition, std::vector<database::SqlValue> values = {});

  bool empty() const { return conditions_.empty(); }
  // " WHERE a AND b", or "" without conditions.
  std::string where() const;
  // " AND a AND b", or "": for a statement that has a WHERE of its own.
  std::string and_all() const;
  const std::vector<database::SqlValue>& values() const { return values_; }

 private:
  std::vector<std::string> conditions_;
  std::vector<database::SqlValue> values_;
};

// The values followed by more values (a page's limit and offset, say).
std::vector<database::SqlValue> with_values(std::vector<database::SqlValue> values,
                                            std::initializer_list<database::SqlValue> more);

}  // namespace depot
