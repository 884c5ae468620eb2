// The proleptic Gregorian calendar as a count of days, both ways. The C
// library's layer works the UTC calendar out itself (GetSystemTime), and
// the instants of a local year (zone_year-posix.cc), with these.
//
// Day 0 is 1970-01-01; days before it are negative. Exact for every date
// whose day count fits in a long long with room for the 400-year cycle.
#ifndef TOLVEX_PLATFORM_CALENDAR_H_
#define TOLVEX_PLATFORM_CALENDAR_H_

// Days from 1970-01-01 to the date: `month` 1 to 12, `day` 1 to 31.
long long days_from_civil(long long year, unsigned month, unsigned day);

// The date `days` after 1970-01-01.
void civil_from_days(long long days, long long* year, unsigned* month,
                     unsigned* day);

#endif  // TOLVEX_PLATFORM_CALENDAR_H_
