// Rule texts that are plainly a name and an offset. See zone_data.h.

#include "platform/zone_data/zone_data.h"

namespace {

// Matches the text left to right with a single cursor: name, optional sign, hours, then up to two
// ':' parts; anything left over rejects it. Plain ASCII ranges keep the result independent of the
// locale.
bool is_letter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

// Reads one or two digits at `*at` into `*value`; false without a digit.
bool read_number(std::string_view text, std::size_t* at, long long* value) {
  // Stops after two digits, so a third stays unread and fails the caller's next check. On failure
  // neither output changes.
  std::size_t i = *at;
  long long number = 0;
  while (i < text.size() && i - *at < 2 && is_digit(text[i]))
    number = number * 10 + (text[i++] - '0');
  if (i == *at)
    return false;
  *at = i;
  *value = number;
  return true;
}

}  // namespace

bool read_plain_rule(std::string_view text, ZoneType* type) {
  std::size_t at = 0;
  std::size_t name_from = 0;
  if (!text.empty() && text[0] == '<') {
    name_from = at = 1;
    while (at < text.size() && (is_letter(text[at]) || is_digit(text[at]) ||
                                text[at] == '+' || text[at] == '-'))
      ++at;
    if (at >= text.size() || text[at] != '>')
      return false;
  } else {
    while (at < text.size() && is_letter(text[at]))
      ++at;
  }
  const std::string_view name(text.data() + name_from, at - name_from);
  // Also rejects an empty text, and one that starts with a digit or sign.
  if (name.size() < 3)
    return false;
  if (name_from != 0)
    ++at;               // the '>'
  long long sign = -1;  // the text counts hours west of UTC
  if (at < text.size() && (text[at] == '+' || text[at] == '-'))
    sign = text[at++] == '-' ? 1 : -1;
  long long hours = 0;
  long long minutes = 0;
  long long seconds = 0;
  if (!read_number(text, &at, &hours))
    return false;
  for (long long* part : {&minutes, &seconds}) {
    if (at == text.size() || text[at] != ':')
      break;
    ++at;
    if (!read_number(text, &at, part) || *part > 59)
      return false;
  }
  // EST5EDT stops here at its second 'E', so a daylight part is refused.
  if (at != text.size())
    return false;
  // The name is a view into `text`, which must outlive `type`.
  type->name = name;
  // For <+0530>-5:30 this is 1 * (18000 + 1800) = 19800.
  type->offset = sign * (hours * 3600 + minutes * 60 + seconds);
  type->daylight = false;
  return true;
}
