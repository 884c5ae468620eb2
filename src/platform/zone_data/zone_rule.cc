// TZ rule texts, as the C library reads them. See zone_data.h.

#include "platform/zone_data/zone_data.h"

bool rule_has_daylight_part(std::string_view rule) {
  std::size_t i = 0;
  const auto at = [&](auto test) { return i < rule.size() && test(rule[i]); };
  const auto is_letter = [](char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
  };
  const auto is_digit = [](char c) { return c >= '0' && c <= '9'; };
  if (at([](char c) { return c == '<'; })) {
    while (at([](char c) { return c != '>'; }))
      ++i;
    if (i == rule.size())
      return false;
    ++i;
  } else {
    while (at(is_letter))
      ++i;
  }
  if (i == 0)
    return false;
  if (at([](char c) { return c == '+' || c == '-'; }))
    ++i;
  if (!at(is_digit))
    return false;
  while (at([&](char c) { return is_digit(c) || c == ':'; }))
    ++i;
  return i != rule.size();
}
