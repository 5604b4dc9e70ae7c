/*
 * Joins fixed condition texts into WHERE or AND suffixes, collecting their bound values in the
 * same order.
 */
#include "engine/phase2/sql_conditions.hpp"

#include "database/folded_search.hpp"

namespace depot {

std::string contains_needle(std::string_view text) { return database::fold_case(text); }

void SqlConditions::add(std::string_view condition, std::vector<database::SqlValue> values) {
  conditions_.emplace_back(condition);
  // Values are appended in the order their conditions are added, so the `?`s of the joined text
  // line up with values().
  for (auto& value : values) values_.push_back(std::move(value));
}

std::string SqlConditions::where() const {
  if (conditions_.empty()) return {};
  std::string text = " WHERE ";
  for (std::size_t i = 0; i < conditions_.size(); ++i) {
    if (i > 0) text += " AND ";
    text += conditions_[i];
  }
  return text;
}

// Every condition, the first included, gets a leading AND, so the caller's statement must already
// have a WHERE.
std::string SqlConditions::and_all() const {
  std::string text;
  for (const auto& condition : conditions_) {
    text += " AND ";
    text += condition;
  }
  return text;
}

std::vector<database::SqlValue> with_values(std::vector<database::SqlValue> values,
                                            std::initializer_list<database::SqlValue> more) {
  values.insert(values.end(), more.begin(), more.end());
  return values;
}

}  // namespace depot
