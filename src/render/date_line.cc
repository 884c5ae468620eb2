#include "render/date_line.h"

#include <charconv>
#include <cstdio>

#include "cmdline/fatal.h"
#include "render/names.h"
#include "render/zone_name.h"

bool use_utc = false;

namespace {

// Appends `value` in decimal, padded with a leading zero to `min_digits`.
void append_number(std::string& line, unsigned value, int min_digits = 1) {
  char digits[16];
  const auto result = std::to_chars(digits, digits + sizeof digits, value);
  for (int n = static_cast<int>(result.ptr - digits); n < min_digits; ++n)
    line += '0';
  line.append(digits, result.ptr);
}

std::string year_text(const SYSTEMTIME& now) {
  std::string text;
  append_number(text, now.wYear);
  return text;
}

unsigned twelve_hour(unsigned hour) {
  if (hour == 0)
    return 12;
  return hour > 12 ? hour - 12 : hour;
}

// Appends the expansion of directive `letter`, or the letter itself when it
// names no directive.
void append_directive(std::string& line, char letter, const SYSTEMTIME& now) {
  switch (letter) {
    case 'a': line += weekday_abbrev(now.wDayOfWeek); break;
    case 'A': line += weekday_name(now.wDayOfWeek); break;
    case 'b': line += month_abbrev(now.wMonth); break;
    case 'B': line += month_name(now.wMonth); break;
    case 'C': line += year_text(now).substr(0, 2); break;
    case 'd': append_number(line, now.wDay, 2); break;
    case 'e': append_number(line, now.wDay); break;
    case 'H': append_number(line, now.wHour, 2); break;
    case 'I': append_number(line, twelve_hour(now.wHour), 2); break;
    case 'm': append_number(line, now.wMonth, 2); break;
    case 'M': append_number(line, now.wMinute, 2); break;
    case 'n': line += '\n'; break;
    case 'p': line += now.wHour < 12 ? "a.m." : "p.m."; break;
    case 'P': line += now.wHour < 12 ? "AM" : "PM"; break;
    case 'S': append_number(line, now.wSecond, 2); break;
    case 't': line += '\t'; break;
    case 'w': append_number(line, now.wDayOfWeek); break;
    case 'y': {
      const std::string year = year_text(now);
      line += year.size() > 2 ? std::string_view(year).substr(2) : "";
      break;
    }
    case 'Y': append_number(line, now.wYear); break;
    case 'Z': line += zone_name(); break;
    default: line += letter; break;
  }
}

}  // namespace

std::string render_date_line(std::string_view format, const SYSTEMTIME& now) {
  std::string line;
  line.reserve(format.size() + 64);
  for (std::size_t i = 0; i < format.size(); ++i) {
    if (format[i] != '%') {
      line += format[i];
    } else if (++i < format.size()) {
      append_directive(line, format[i], now);
    }
  }
  return line;
}

void print_date(std::string_view format) {
  SYSTEMTIME now{};
  if (use_utc)
    GetSystemTime(&now);
  else
    GetLocalTime(&now);
  std::string line = render_date_line(format, now);
  line += '\n';
  // fclose reports errors that only show when the buffer is flushed, such as
  // a full disk.
  const bool written =
      std::fwrite(line.data(), 1, line.size(), stdout) == line.size();
  if (std::fclose(stdout) != 0 || !written)
    fatal_error("write failed");
}
