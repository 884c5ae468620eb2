#include "render/date_line.h"

#include <charconv>

#include "platform/console.h"
#include "render/names.h"
#include "render/zone_name.h"

bool use_utc = false;

namespace {

// The line goes straight to standard output as it is expanded, so it is
// never collected in memory of its own; only %Z takes from the heap, for the
// std::string that zone_name() returns when the name is too long for the
// string's own small buffer (Windows' names, such as "Eastern Standard
// Time", are). render_date_line collects the line in a std::string instead.
struct StandardOutput {
  void append(std::string_view text) {
    put_output(text);
  }
};

// Appends `value` in decimal, with a leading zero below 10 if `two_digits`.
template <typename Line>
void append_number(Line& line, unsigned value, bool two_digits = false) {
  char text[16] = {'0'};
  char* digits = text + (two_digits && value < 10 ? 1 : 0);
  const char* end = std::to_chars(digits, text + sizeof text, value).ptr;
  line.append(std::string_view(text, end));
}

// The year in decimal, written into `digits`: %C and %y cut this text.
std::string_view year_text(WORD year, char (&digits)[8]) {
  return {digits, std::to_chars(digits, digits + sizeof digits, year).ptr};
}

unsigned twelve_hour(unsigned hour) {
  if (hour == 0)
    return 12;
  return hour > 12 ? hour - 12 : hour;
}

// Appends the expansion of directive `letter`, or the letter itself when it
// names no directive.
template <typename Line>
void append_directive(Line& line, char letter, const SYSTEMTIME& now) {
  switch (letter) {
    case 'a': line.append(weekday_abbrev(now.wDayOfWeek)); break;
    case 'A': line.append(weekday_name(now.wDayOfWeek)); break;
    case 'b': line.append(month_abbrev(now.wMonth)); break;
    case 'B': line.append(month_name(now.wMonth)); break;
    case 'C': {
      char digits[8];
      line.append(year_text(now.wYear, digits).substr(0, 2));
      break;
    }
    case 'd': append_number(line, now.wDay, true); break;
    case 'e': append_number(line, now.wDay); break;
    case 'H': append_number(line, now.wHour, true); break;
    case 'I': append_number(line, twelve_hour(now.wHour), true); break;
    case 'm': append_number(line, now.wMonth, true); break;
    case 'M': append_number(line, now.wMinute, true); break;
    case 'n': line.append("\n"); break;
    case 'p': line.append(now.wHour < 12 ? "a.m." : "p.m."); break;
    case 'P': line.append(now.wHour < 12 ? "AM" : "PM"); break;
    case 'S': append_number(line, now.wSecond, true); break;
    case 't': line.append("\t"); break;
    case 'w': append_number(line, now.wDayOfWeek); break;
    case 'y': {
      char digits[8];
      const std::string_view year = year_text(now.wYear, digits);
      line.append(year.size() > 2 ? year.substr(2) : std::string_view());
      break;
    }
    case 'Y': append_number(line, now.wYear); break;
    case 'Z': line.append(zone_name()); break;
    default: line.append(std::string_view(&letter, 1)); break;
  }
}

// Appends runs of literal bytes whole and each directive's text.
template <typename Line>
void expand(std::string_view format, const SYSTEMTIME& now, Line& line) {
  while (!format.empty()) {
    // A loop rather than find(), which calls the C library's memchr: binding
    // that at its first call costs more than a whole line's search.
    std::size_t percent = 0;
    while (percent < format.size() && format[percent] != '%')
      ++percent;
    line.append(format.substr(0, percent));
    if (percent + 1 >= format.size())
      return;
    append_directive(line, format[percent + 1], now);
    format.remove_prefix(percent + 2);
  }
}

}  // namespace

std::string render_date_line(std::string_view format, const SYSTEMTIME& now) {
  std::string line;
  expand(format, now, line);
  return line;
}

PrintedDate print_date(std::string_view format) {
  SYSTEMTIME now{};
  if (use_utc)
    GetSystemTime(&now);
  else
    GetLocalTime(&now);
  if (now.wMonth == 0)
    return PrintedDate::kClockOutOfRange;
  StandardOutput line;
  expand(format, now, line);
  line.append("\n");
  return finish_output() ? PrintedDate::kPrinted : PrintedDate::kWriteFailed;
}
