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
//   GetLastError()      why the last of these that failed did: a clock that
//                       cannot be read, or one the record cannot hold
//   GetTimeZoneInformation(&tzi)
//                       which of the zone's states applies now, and its
//                       name: all that %Z reads of it
//   zone_information_at(instant, now, &tzi)
//                       this layer's own: the same for a given instant
//   WideCharToMultiByte(CP_ACP, 0, name, -1, out, size, nullptr, nullptr)
//                       a zero-terminated UTF-16 name to the system's 8-bit
//                       text (UTF-8 here)
//   GetACP(), IsDBCSLeadByte(byte)
//                       which code page that text is in, and whether a byte
//                       begins a two-byte character of it: here the answers
//                       for UTF-8, known when the program is compiled
//
// The declarations below are in this order.
#ifndef TOLVEX_PLATFORM_PLATFORM_H_
#define TOLVEX_PLATFORM_PLATFORM_H_

#ifdef _WIN32

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#else  // !_WIN32

#include <cstddef>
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

// Laid out as Windows' record. This layer fills only the name of the state
// that applies, all that tolvex reads; the rest stays zero.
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

// GetLastError's answers: a clock that cannot be read, and one whose time
// the record cannot hold.
constexpr DWORD ERROR_NOT_READY = 21;
constexpr DWORD ERROR_INVALID_TIME = 1901;

constexpr UINT CP_ACP = 0;
constexpr UINT CP_UTF8 = 65001;

using BYTE = std::uint8_t;

// Each fills the whole record, or, when there is no calendar time to give,
// leaves it all zero: wMonth 0, which no reading has. GetLastError then says
// why: ERROR_NOT_READY for a clock that cannot be read (clock_gettime
// fails), ERROR_INVALID_TIME for one that the C library cannot convert or
// whose year is not 0 to 65535. Windows' own calls cannot fail.
void GetLocalTime(SYSTEMTIME* time);
void GetSystemTime(SYSTEMTIME* time);

// Why the last GetLocalTime or GetSystemTime that left its record zero did
// (0 before any did). Meaningful only after such a call, as on Windows.
DWORD GetLastError();

// zone_information_at for the local time of the last GetLocalTime reading
// (of the clock now, when there was none), so that %Z describes the instant
// of the date line. A clock that cannot be read, or a zone the C library
// cannot convert the current time for, answers TIME_ZONE_ID_INVALID, with
// the record all zero.
DWORD GetTimeZoneInformation(TIME_ZONE_INFORMATION* info);

// The zone's state at `instant`, whose local time is `now` (the C library's
// conversion of it, under TZ as the C library last read it), as %Z needs
// it, and no more:
//   - daylight time (tm_isdst > 0): TIME_ZONE_ID_DAYLIGHT, with DaylightName
//     the instant's own abbreviation (tm_zone); nothing else is asked;
//   - standard time: TIME_ZONE_ID_STANDARD, with StandardName the instant's
//     own abbreviation, when any instant that the C library puts in the
//     same local year is daylight time, else TIME_ZONE_ID_UNKNOWN.
// Every answer is the C library's conversion of some instant. The zone's
// data (zone_data/zone_data.h) only choose which: a zone file's spans of
// one type give the instants to convert, and prove a year without daylight
// time where its spans have no daylight type, the C library agrees with
// each where it begins, and a footer, if reached, is plainly a name and an
// offset; so does a TZ rule text that is plainly that. Wherever the data
// and the C library's conversions disagree (offset, daylight flag or
// name), or there are no data (a file the reader does not take is none),
// or a rule has a daylight part, the year is judged by conversions alone:
// noon on the first of each month, then every hour of the instants that
// any offset of the format's range (24:59:59 behind UTC to 25:59:59 ahead)
// or the instant's own, give or take 26 hours, puts in the year, and the
// year's first and last instants wherever the hours cross an edge of the
// year. This costs a few conversions for a real zone's year, and at most
// about 1.2 times one year's search for any zone.
//
// The limits: a rule (TZ, or a zone file's footer past its last
// transition), or a zone file with no data, whose daylight periods are
// shorter than an hour and fall between those probes and the hourly grid,
// is read as having none; so is daylight time at an offset outside the
// format's range more than 26 hours from the instant's own. Every
// transition that a zone file lists is found, however short its period,
// where the C library reads the file alike and its offsets lie within the
// format's range, but for a file whose spans around the year number more
// than kZoneYearMostSpans, which is then judged as a rule is.
//
// The names are at most 31 code units, zero-terminated; the rest of the
// record is zero.
constexpr std::size_t kZoneYearMostSpans = 800;
DWORD zone_information_at(long long instant, const std::tm& now,
                          TIME_ZONE_INFORMATION* info);

// Converts the zero-terminated UTF-16 text `wide`, terminator included, to
// UTF-8 (an unpaired surrogate becomes U+FFFD) into `out`, which holds
// `out_size` bytes. This is the one conversion tolvex asks for: code page
// CP_ACP, flags 0, `wide_length` -1, no default character; those arguments
// are taken as given and not looked at. Returns the bytes written, or 0
// when they do not fit; never writes past `out_size`.
int WideCharToMultiByte(UINT code_page, DWORD flags, const WCHAR* wide,
                        int wide_length, char* out, int out_size,
                        const char* default_char, BOOL* used_default);

// The system's 8-bit text is UTF-8, which Windows does not count among the
// double-byte code pages: it has no lead bytes of theirs.
constexpr UINT GetACP() {
  return CP_UTF8;
}
constexpr BOOL IsDBCSLeadByte(BYTE /*byte*/) {
  return 0;
}

#endif  // _WIN32

#endif  // TOLVEX_PLATFORM_PLATFORM_H_
