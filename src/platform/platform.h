// The operating-system seam: every call tolvex makes to the system's clock,
// time-zone settings and text conversion goes through the names declared here.
//
// On Windows this is <windows.h> itself. Everywhere else it is a small layer
// of our own on the C library that offers the same names, record layouts and
// meaning, for the subset of the API that tolvex uses: the calls in
// platform-posix.cc, the zone's year in zone_year-posix.cc, the zone's own
// data in zone_data/, beside the calendar (calendar.h) and UTF-8 and
// UTF-16 (unicode.h) that they share.
//
//   GetLocalTime(&st)   the current local calendar time (the C library's zone:
//                       TZ, else the system zone)
//   GetSystemTime(&st)  the current UTC calendar time
//   GetTimeZoneInformation(&tzi)
//                       the zone's standard and daylight names for the
//                       current year, and which of them applies now
//   WideCharToMultiByte(CP_ACP, 0, name, -1, ...)
//                       a zero-terminated UTF-16 name to the system's 8-bit
//                       text (UTF-8 here)
//   GetACP(), IsDBCSLeadByte(byte)
//                       which code page that text is in, and whether a byte
//                       begins a two-byte character of it: here the answers
//                       for UTF-8, known when the program is compiled
#ifndef TOLVEX_PLATFORM_PLATFORM_H_
#define TOLVEX_PLATFORM_PLATFORM_H_

#ifdef _WIN32

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#else  // !_WIN32

#include <cstdint>
#include <ctime>

// The clock and the calendar run on past 2038: a 32-bit target's C library
// gives 64-bit time when asked (CMakeLists.txt asks where it is needed).
static_assert(sizeof(std::time_t) >= 8,
              "time_t has fewer than 64 bits: build with -D_TIME_BITS=64 "
              "-D_FILE_OFFSET_BITS=64");

using WORD = std::uint16_t;
using DWORD = std::uint32_t;
using UINT = unsigned int;
using LONG = std::int32_t;
using BOOL = int;
// UTF-16 code unit; wchar_t is 32 bits wide here, so it cannot stand in.
using WCHAR = char16_t;

struct SYSTEMTIME {
  WORD wYear;
  WORD wMonth;      // 1 to 12, January = 1
  WORD wDayOfWeek;  // 0 to 6, Sunday = 0
  WORD wDay;
  WORD wHour;
  WORD wMinute;
  WORD wSecond;
  WORD wMilliseconds;
};

// This layer fills the names, Bias and DaylightBias, as Windows does (tolvex
// itself reads only the names); StandardDate, StandardBias and DaylightDate
// (the yearly transition rules) stay zero.
struct TIME_ZONE_INFORMATION {
  LONG Bias;  // minutes, UTC = local time + Bias
  WCHAR StandardName[32];
  SYSTEMTIME StandardDate;
  LONG StandardBias;
  WCHAR DaylightName[32];
  SYSTEMTIME DaylightDate;
  LONG DaylightBias;
};

constexpr DWORD TIME_ZONE_ID_UNKNOWN = 0;
constexpr DWORD TIME_ZONE_ID_STANDARD = 1;
constexpr DWORD TIME_ZONE_ID_DAYLIGHT = 2;
constexpr DWORD TIME_ZONE_ID_INVALID = 0xFFFFFFFF;

constexpr UINT CP_ACP = 0;
constexpr UINT CP_UTF8 = 65001;

using BYTE = std::uint8_t;

// The system's 8-bit text is UTF-8, which Windows does not count among the
// double-byte code pages: it has no lead bytes of theirs.
constexpr UINT GetACP() {
  return CP_UTF8;
}
constexpr BOOL IsDBCSLeadByte(BYTE /*byte*/) {
  return 0;
}

// Each fills the whole record. A clock that cannot be read into it (one
// the C library cannot convert, or whose year is not 0 to 65535) leaves it
// all zero: wMonth 0, which no reading has. Windows' own calls cannot fail.
void GetLocalTime(SYSTEMTIME* time);
void GetSystemTime(SYSTEMTIME* time);

// Judges the zone for the local year of the last GetLocalTime reading (of
// the clock now, when there was none), so that %Z describes the instant of
// the date line: TIME_ZONE_ID_UNKNOWN when no instant of that local calendar
// year is daylight-saving time (tm_isdst > 0), otherwise
// TIME_ZONE_ID_DAYLIGHT or TIME_ZONE_ID_STANDARD for the state at that
// instant. The names are the C library's abbreviations (tm_zone) for the two
// states in that year, at most 31 code units, zero-terminated: the
// instant's own, and the first of the other state in the year. A zone the
// C library cannot convert the current time for answers
// TIME_ZONE_ID_INVALID.
DWORD GetTimeZoneInformation(TIME_ZONE_INFORMATION* info);

// The judgement above for the instant whose local time is `now`, given as
// the C library's broken-down time (zone_year-posix.cc), with TZ as the C
// library last read it. The year is sampled inside itself; a year the
// samples leave without daylight time is proved so from the zone's own
// data (on glibc: its zone file, found as glibc finds it, or its TZ rule;
// never with `use_zone_data` false), and otherwise every hour of the year
// is converted, from its first instant to its last. So the answer is exact
// for every zone whose daylight periods within a year last an hour or more;
// a shorter one may fall between two instants of that search. The zone
// database has none (its tests compare the judgement with the transitions
// zdump lists, for every zone, 1970-2037 and a spread of years 1900-2100).
DWORD zone_information_at(const std::tm& now, bool use_zone_data,
                          TIME_ZONE_INFORMATION* info);

// Converts the zero-terminated UTF-16 text `wide`, terminator included, to
// UTF-8 (an unpaired surrogate becomes U+FFFD): the one conversion tolvex
// asks for, code page CP_ACP with `wide_length` -1. Any other code page or
// length fails. With `out_size` 0 returns the bytes needed; otherwise returns
// the bytes written, or 0 when they do not fit. `flags`, `default_char` and
// `used_default` are accepted and unused.
int WideCharToMultiByte(UINT code_page, DWORD flags, const WCHAR* wide,
                        int wide_length, char* out, int out_size,
                        const char* default_char, BOOL* used_default);

#endif  // _WIN32

#endif  // TOLVEX_PLATFORM_PLATFORM_H_
