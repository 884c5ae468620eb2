// TZ rule texts, read and computed as the C library does. See zone_data.h.
//
// glibc reads a standard name and an offset first; a text without both is
// no rule (UTC, or the standard name at offset 0: never daylight time). If
// anything at all follows them, it reads a daylight part from it: a name,
// an offset (one hour more than standard time's when it is missing, 0 when
// the name is), and two rules of change. Numbers are read as sscanf's
// "%hu" reads them: blanks, a sign and digits, the value kept modulo 2^16.

#include "platform/calendar.h"
#include "platform/zone_data/zone_data.h"

namespace {

constexpr long long kDay = 86400;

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

// The character at `at`, or NUL past the end, as the C library sees the
// text.
char at_or_nul(std::string_view text, std::size_t at) {
  return at < text.size() ? text[at] : '\0';
}

// Where the name at `at` ends, or 0 without one: three or more letters, or
// '<', three or more letters, digits and signs, and '>'.
std::size_t name_end(std::string_view text, std::size_t at) {
  std::size_t i = at;
  while (i < text.size() && is_letter(text[i]))
    ++i;
  if (i - at >= 3)
    return i;
  if (at_or_nul(text, at) != '<')
    return 0;
  i = at + 1;
  while (i < text.size() &&
         (is_letter(text[i]) || is_digit(text[i]) || is_sign(text[i])))
    ++i;
  if (i - at - 1 < 3 || at_or_nul(text, i) != '>')
    return 0;
  return i + 1;
}

enum class Number { kNone, kRead, kTooLong };

// One "%hu" at `at`: blanks, a sign, one or more digits; its value modulo
// 2^16 into `value` and its end into `end`. More than nine digits are not
// read here: the C library's value then depends on the width of its long.
Number read_number(std::string_view text, std::size_t at, std::size_t* end,
                   unsigned* value) {
  std::size_t i = at;
  while (i < text.size() && is_blank(text[i]))
    ++i;
  const bool negative = at_or_nul(text, i) == '-';
  if (is_sign(at_or_nul(text, i)))
    ++i;
  const std::size_t digits = i;
  unsigned number = 0;
  while (i < text.size() && is_digit(text[i])) {
    if (i - digits == 9)
      return Number::kTooLong;
    number = number * 10 + static_cast<unsigned>(text[i] - '0');
    ++i;
  }
  if (i == digits)
    return Number::kNone;
  *end = i;
  *value = (negative ? 0x10000 - number % 0x10000 : number) % 0x10000;
  return Number::kRead;
}

// "%hu%n:%hu%n:%hu%n" at `*at`: up to three numbers, each read only when
// the one before it was; `*at` moves past the last one read. False when a
// number is too long to read here.
bool read_clock(std::string_view text, std::size_t* at, unsigned (&parts)[3],
                int* read) {
  *read = 0;
  std::size_t i = *at;
  for (int part = 0; part < 3; ++part) {
    if (part > 0 && at_or_nul(text, i) != ':')
      break;
    std::size_t end = 0;
    const Number number =
        read_number(text, part > 0 ? i + 1 : i, &end, &parts[part]);
    if (number == Number::kTooLong)
      return false;
    if (number == Number::kNone)
      break;
    i = end;
    ++*read;
  }
  *at = i;
  return true;
}

unsigned at_most(unsigned value, unsigned limit) {
  return value < limit ? value : limit;
}

enum class Offset { kNone, kRead, kTooLong };

// An offset at `*at`: its own sign ('-' is east of UTC), then hours,
// minutes and seconds, each kept to at most 24, 59 and 59. The sign is
// passed even when no number follows it.
Offset read_offset(std::string_view text, std::size_t* at, long long* offset) {
  const char sign = at_or_nul(text, *at);
  if (is_sign(sign))
    ++*at;
  unsigned parts[3] = {0, 0, 0};
  int read = 0;
  if (!read_clock(text, at, parts, &read))
    return Offset::kTooLong;
  if (read == 0)
    return Offset::kNone;
  const long long seconds = at_most(parts[0], 24) * 3600LL +
                            at_most(parts[1], 59) * 60LL +
                            at_most(parts[2], 59);
  *offset = sign == '-' ? seconds : -seconds;
  return Offset::kRead;
}

// One rule of change at `*at`, after the ',' before it if there is one;
// `which` 0 is the start of daylight time, 1 its end (their defaults when
// the text has ended: M3.2.0 and M11.1.0). False when glibc rejects it.
bool read_change(std::string_view text, std::size_t* at, int which,
                 ChangeRule* rule) {
  std::size_t i = *at;
  if (at_or_nul(text, i) == ',')
    ++i;
  const char c = at_or_nul(text, i);
  if (c == 'J' || is_digit(c)) {
    rule->kind = c == 'J' ? ChangeRule::kJulian : ChangeRule::kDay;
    if (c == 'J' && !is_digit(at_or_nul(text, ++i)))
      return false;
    long long day = 0;
    while (i < text.size() && is_digit(text[i])) {
      day = day * 10 + (text[i] - '0');
      if (day > 365)
        return false;
      ++i;
    }
    if (rule->kind == ChangeRule::kJulian && day == 0)
      return false;
    rule->day = static_cast<int>(day);
  } else if (c == 'M') {
    rule->kind = ChangeRule::kMonth;
    unsigned parts[3];
    std::size_t end = i + 1;
    for (int part = 0; part < 3; ++part) {
      if (part > 0 && at_or_nul(text, end++) != '.')
        return false;
      if (read_number(text, end, &end, &parts[part]) != Number::kRead)
        return false;
    }
    if (parts[0] < 1 || parts[0] > 12 || parts[1] < 1 || parts[1] > 5 ||
        parts[2] > 6)
      return false;
    rule->month = static_cast<int>(parts[0]);
    rule->week = static_cast<int>(parts[1]);
    rule->day = static_cast<int>(parts[2]);
    i = end;
  } else if (c == '\0' && i == text.size()) {
    rule->kind = ChangeRule::kMonth;
    rule->month = which == 0 ? 3 : 11;
    rule->week = which == 0 ? 2 : 1;
    rule->day = 0;
  } else {
    return false;
  }
  const char after = at_or_nul(text, i);
  if (after != '\0' && after != '/' && after != ',')
    return false;
  rule->seconds = 2 * 3600;
  if (after == '/') {
    ++i;
    if (i == text.size())
      return false;
    const bool negative = text[i] == '-';
    i += negative;
    unsigned parts[3] = {2, 0, 0};
    int read = 0;
    if (!read_clock(text, &i, parts, &read))
      return false;
    const long long seconds = parts[0] * 3600LL + parts[1] * 60LL + parts[2];
    rule->seconds = negative ? -seconds : seconds;
  }
  *at = i;
  return true;
}

bool is_leap(long long year) {
  return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
}

}  // namespace

bool read_rule(std::string_view text, ZoneRule* rule) {
  *rule = ZoneRule();
  std::size_t i = name_end(text, 0);
  const char first = at_or_nul(text, i);
  // No standard name and offset: no rule, standard time throughout.
  if (i == 0 || !(is_sign(first) || is_digit(first)))
    return true;
  switch (read_offset(text, &i, &rule->standard_offset)) {
    case Offset::kTooLong: return false;
    case Offset::kNone: rule->standard_offset = 0; return true;
    case Offset::kRead: break;
  }
  rule->daylight_offset = rule->standard_offset;
  if (i == text.size())
    return true;
  // A daylight part. Without its name, its offset is 0.
  rule->daylight_offset = 0;
  if (const std::size_t name = name_end(text, i); name != 0) {
    i = name;
    switch (read_offset(text, &i, &rule->daylight_offset)) {
      case Offset::kTooLong: return false;
      case Offset::kNone:
        rule->daylight_offset = rule->standard_offset + 3600;
        break;
      case Offset::kRead: break;
    }
    // No rules of change: glibc takes them from elsewhere.
    if (i == text.size() || (text[i] == ',' && i + 1 == text.size()))
      return false;
  }
  if (!read_change(text, &i, 0, &rule->start) ||
      !read_change(text, &i, 1, &rule->end))
    return false;
  rule->daylight = true;
  return true;
}

long long rule_change(const ChangeRule& rule, long long offset,
                      long long year) {
  // Every year up to 1970 starts from 1970's first day.
  long long t = year > 1970 ? days_from_civil(year, 1, 1) * kDay : 0;
  const bool leap = is_leap(year);
  switch (rule.kind) {
    case ChangeRule::kJulian:
      t += (rule.day - 1) * kDay;
      if (rule.day >= 60 && leap)
        t += kDay;
      break;
    case ChangeRule::kDay: t += rule.day * kDay; break;
    case ChangeRule::kMonth: {
      static constexpr int kDaysBefore[2][13] = {
          {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334, 365},
          {0, 31, 60, 91, 121, 152, 182, 213, 244, 274, 305, 335, 366}};
      const int* days = kDaysBefore[leap];
      t += days[rule.month - 1] * kDay;
      // The weekday of the month's first day, by Zeller's congruence, in
      // the C library's integer arithmetic.
      const long long m1 = (rule.month + 9) % 12 + 1;
      const long long yy0 = rule.month <= 2 ? year - 1 : year;
      const long long yy1 = yy0 / 100;
      const long long yy2 = yy0 % 100;
      long long weekday =
          ((26 * m1 - 2) / 10 + 1 + yy2 + yy2 / 4 + yy1 / 4 - 2 * yy1) % 7;
      if (weekday < 0)
        weekday += 7;
      long long day = rule.day - weekday;
      if (day < 0)
        day += 7;
      const int month_days = days[rule.month] - days[rule.month - 1];
      for (int week = 1; week < rule.week && day + 7 < month_days; ++week)
        day += 7;
      t += day * kDay;
      break;
    }
  }
  return t - offset + rule.seconds;
}

ZoneState rule_state_at(const ZoneRule& rule, long long at) {
  if (!rule.daylight)
    return {true, false, kNever};
  long long days = at / kDay;
  if (at % kDay < 0)
    --days;
  long long year = 0;
  unsigned month = 0;
  unsigned day = 0;
  civil_from_days(days, &year, &month, &day);
  const long long start = rule_change(rule.start, rule.standard_offset, year);
  const long long end = rule_change(rule.end, rule.daylight_offset, year);
  // Where daylight time begins after it ends in the year, it holds outside
  // the two: the southern hemisphere's summer.
  const bool daylight =
      start > end ? at < end || at >= start : at >= start && at < end;
  long long until = days_from_civil(year + 1, 1, 1) * kDay;
  for (const long long change : {start, end})
    if (change > at && change < until)
      until = change;
  return {true, daylight, until};
}
