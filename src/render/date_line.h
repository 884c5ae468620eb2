// The date line: a format of literal bytes and %-directives expanded for one
// instant of the clock.
//
// Directives (case-sensitive):
//   %a %A  weekday, short and full     %b %B  month name, short and full
//   %Y     year                        %C     first two digits of year
//   %y     the year's digits after its first two
//   %m     month 01-12                 %d %e  day of month, 01-31 and 1-31
//   %H     hour 00-23                  %I     hour 01-12
//   %M     minute 00-59                %S     second 00-60 (60: leap second)
//   %p     a.m. / p.m.                 %P     AM / PM
//   %w     weekday number, Sunday = 0  %Z     time-zone name
//   %n %t  line feed, tab
// A % before any other byte stands for that byte (%% is %); a % that ends
// the format stands for nothing. Every other byte is copied as it is. The
// line has no length limit.
#ifndef TOLVEX_RENDER_DATE_LINE_H_
#define TOLVEX_RENDER_DATE_LINE_H_

#include <string_view>

#include "platform/platform.h"

// Set by the command line, before any rendering, when the clock is to be read
// as UTC; %Z then names the zone "GMT".
extern bool use_utc;

// What print_date did.
enum class PrintedDate {
  kPrinted,
  kWriteFailed,      // the line could not be written
  kClockUnreadable,  // the clock could not be read
  kClockOutOfRange,  // the clock's time does not fit the record
};

// Reads the clock once (UTC when use_utc is set, local time otherwise), hands
// the instant to write_date_line and finishes the output. A clock that
// cannot be read, or whose time the record cannot hold (the platform leaves
// its wMonth 0, and GetLastError says which), writes nothing.
PrintedDate print_date(std::string_view format);

// Puts the expansion of `format` for the instant `now`, and a line feed, to
// standard output (put_output); finishing the output is the caller's.
void write_date_line(std::string_view format, const SYSTEMTIME& now);

#endif  // TOLVEX_RENDER_DATE_LINE_H_
