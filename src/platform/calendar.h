// The proleptic Gregorian calendar as a count of days, both ways. The C
// library's layer works the UTC calendar out itself (GetSystemTime) and
// finds the instants of a local year (zone_year-posix.cc) with these.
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

// Instants, in seconds since 1970-01-01 00:00 UTC, from `from` to `to`, both
// included.
struct InstantSpan {
  long long from, to;
};

// Where local year `year` begins, in any zone: within two days of the UTC
// year's start, since no zone is a day or more away from UTC.
InstantSpan local_year_begins(long long year);

// Every instant of local year `year`, in any zone, and up to two days more
// on either side: from the earliest its start may be to the latest its end
// may be.
InstantSpan local_year_span(long long year);

#endif  // TOLVEX_PLATFORM_CALENDAR_H_
