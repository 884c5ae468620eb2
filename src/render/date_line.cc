#include "render/date_line.h"

#include <algorithm>
#include <charconv>

#include "platform/console.h"
#include "render/names.h"
#include "render/zone_name.h"

bool use_utc = false;

// The line goes to standard output piece by piece as it is expanded; it is
// never collected in memory of its own.

namespace {

// Puts `value` in decimal, with a leading zero below 10 if `two_digits`.
void put_number(unsigned value, bool two_digits = false) {
  char text[16] = {'0'};
  char* digits = text + (two_digits && value < 10 ? 1 : 0);
  const char* end = std::to_chars(digits, text + sizeof text, value).ptr;
  put_output(std::string_view(text, end));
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

// Puts the expansion of directive `letter`, or the letter itself when it
// names no directive.
void put_directive(char letter, const SYSTEMTIME& now) {
  char digits[8];
  switch (letter) {
    case 'a': put_output(weekday_abbrev(now.wDayOfWeek)); break;
    case 'A': put_output(weekday_name(now.wDayOfWeek)); break;
    case 'b': put_output(month_abbrev(now.wMonth)); break;
    case 'B': put_output(month_name(now.wMonth)); break;
    case 'C': put_output(year_text(now.wYear, digits).substr(0, 2)); break;
    case 'd': put_number(now.wDay, true); break;
    case 'e': put_number(now.wDay); break;
    case 'H': put_number(now.wHour, true); break;
    case 'I': put_number(twelve_hour(now.wHour), true); break;
    case 'm': put_number(now.wMonth, true); break;
    case 'M': put_number(now.wMinute, true); break;
    case 'n': put_output("\n"); break;
    case 'p': put_output(now.wHour < 12 ? "a.m." : "p.m."); break;
    case 'P': put_output(now.wHour < 12 ? "AM" : "PM"); break;
    case 'S': put_number(now.wSecond, true); break;
    case 't': put_output("\t"); break;
    case 'w': put_number(now.wDayOfWeek); break;
    case 'y': {
      const std::string_view year = year_text(now.wYear, digits);
      put_output(year.size() > 2 ? year.substr(2) : std::string_view());
      break;
    }
    case 'Y': put_number(now.wYear); break;
    case 'Z': {
      char name[kZoneNameBytes];
      put_output(zone_name(name));
      break;
    }
    default: put_output(std::string_view(&letter, 1)); break;
  }
}

}  // namespace

PrintedDate print_date(std::string_view format) {
  SYSTEMTIME now{};
  if (use_utc)
    GetSystemTime(&now);
  else
    GetLocalTime(&now);
  if (now.wMonth == 0)
    return GetLastError() == ERROR_INVALID_TIME ? PrintedDate::kClockOutOfRange
                                                : PrintedDate::kClockUnreadable;
  write_date_line(format, now);
  return finish_output() ? PrintedDate::kPrinted : PrintedDate::kWriteFailed;
}

// Puts runs of literal bytes whole and each directive's text.
void write_date_line(std::string_view format, const SYSTEMTIME& now) {
  while (!format.empty()) {
    const std::size_t percent = std::min(format.find('%'), format.size());
    put_output(format.substr(0, percent));
    if (percent + 1 >= format.size())
      break;
    put_directive(format[percent + 1], now);
    format.remove_prefix(percent + 2);
  }
  put_output("\n");
}
