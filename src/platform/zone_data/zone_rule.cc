// TZ rule texts, as the C library reads them. See zone_data.h.
//
// glibc reads a standard name and an offset first; a text without both is
// no rule. If anything at all follows them, it reads a daylight part from
// it: a name, an offset and two rules of change, each of which may be
// missing or malformed, and whose defaults (an empty name, offset 0, changes
// at midnight UTC on 1 January) still give daylight time for most of the
// year. So only a text that the name and offset end, read exactly as glibc
// reads them, is free of daylight time; anything else is left open.

#include "platform/zone_data/zone_data.h"

namespace {

bool is_letter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

bool is_sign(char c) {
  return c == '+' || c == '-';
}

// The blanks that the C library's reading of a number skips: isspace() in
// the C locale, which every locale counts as blanks too.
bool is_blank(char c) {
  return c == ' ' || (c >= '\t' && c <= '\r');
}

// Where the standard name at the start of `rule` ends, or 0 without one:
// three or more letters, or '<', three or more letters, digits and signs,
// and '>'.
std::size_t name_end(std::string_view rule) {
  std::size_t i = 0;
  while (i < rule.size() && is_letter(rule[i]))
    ++i;
  if (i >= 3)
    return i;
  if (rule.empty() || rule[0] != '<')
    return 0;
  i = 1;
  while (i < rule.size() &&
         (is_letter(rule[i]) || is_digit(rule[i]) || is_sign(rule[i])))
    ++i;
  if (i - 1 < 3 || i == rule.size() || rule[i] != '>')
    return 0;
  return i + 1;
}

// Where one number of an offset that starts at `at` ends, read as the C
// library reads it (sscanf's "%hu"): blanks, a sign, one or more digits.
// `at` itself when there is no number there.
std::size_t number_end(std::string_view rule, std::size_t at) {
  std::size_t i = at;
  while (i < rule.size() && is_blank(rule[i]))
    ++i;
  if (i < rule.size() && is_sign(rule[i]))
    ++i;
  const std::size_t digits = i;
  while (i < rule.size() && is_digit(rule[i]))
    ++i;
  return i == digits ? at : i;
}

}  // namespace

bool rule_proves_no_daylight_time(std::string_view rule) {
  std::size_t i = name_end(rule);
  // The offset begins with a digit or with its own sign, which the hours
  // may follow with blanks and a sign of theirs.
  if (i == 0 || i == rule.size() || (!is_digit(rule[i]) && !is_sign(rule[i])))
    return false;
  if (is_sign(rule[i]))
    ++i;
  std::size_t end = number_end(rule, i);
  if (end == i)
    return false;
  // Then ":mm" and ":ss", each read only when its number is there.
  for (int part = 0; part < 2 && end < rule.size() && rule[end] == ':';
       ++part) {
    const std::size_t next = number_end(rule, end + 1);
    if (next == end + 1)
      break;
    end = next;
  }
  return end == rule.size();
}
