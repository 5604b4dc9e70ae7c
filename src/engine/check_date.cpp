#include <cstddef>

#include "engine/helpers.hpp"

namespace depot {

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

int digits_value(std::string_view text, std::size_t from, std::size_t count) {
  int value = 0;
  for (std::size_t i = from; i < from + count; ++i) value = value * 10 + (text[i] - '0');
  return value;
}

bool is_leap_year(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int days_in_month(int year, int month) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && is_leap_year(year) ? 29 : kDays[month - 1];
}

}  // namespace

// Only the text that formatting the parsed date with %Y-%m-%d gives back
// passes: exactly DDDD-DD-DD naming a day of the proleptic Gregorian calendar.
Result<void> check_date(std::string_view text) {
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return fail("INVALID_DATE");
  for (std::size_t i : {0, 1, 2, 3, 5, 6, 8, 9})
    if (!is_digit(text[i])) return fail("INVALID_DATE");
  const int year = digits_value(text, 0, 4);
  const int month = digits_value(text, 5, 2);
  const int day = digits_value(text, 8, 2);
  if (month < 1 || month > 12 || day < 1 || day > days_in_month(year, month)) return fail("INVALID_DATE");
  return {};
}

}  // namespace depot
