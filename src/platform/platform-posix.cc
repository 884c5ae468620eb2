// The platform seam on the C library. See platform.h.

#include <cstring>
#include <ctime>

#include "platform/calendar.h"
#include "platform/platform.h"
#include "platform/unicode.h"

namespace {

void fill_system_time(const std::tm& tm, long nanoseconds, SYSTEMTIME* out) {
  out->wYear = static_cast<WORD>(tm.tm_year + 1900);
  out->wMonth = static_cast<WORD>(tm.tm_mon + 1);
  out->wDayOfWeek = static_cast<WORD>(tm.tm_wday);
  out->wDay = static_cast<WORD>(tm.tm_mday);
  out->wHour = static_cast<WORD>(tm.tm_hour);
  out->wMinute = static_cast<WORD>(tm.tm_min);
  out->wSecond = static_cast<WORD>(tm.tm_sec);
  out->wMilliseconds = static_cast<WORD>(nanoseconds / 1000000);
}

// Whether a year, in full, fits the record's 16-bit wYear.
bool year_fits(long long year) {
  return year >= 0 && year <= 0xFFFF;
}

// Why the last call that failed did.
DWORD last_error = 0;

// Reads the current instant into `now`; false when the clock cannot be read.
bool clock_now(std::timespec* now) {
  if (clock_gettime(CLOCK_REALTIME, now) == 0)
    return true;
  last_error = ERROR_NOT_READY;
  return false;
}

// The last reading of the local clock. %Z describes the zone at the instant
// of the date line, not at a second reading a moment later.
struct LocalReading {
  bool valid = false;
  std::time_t instant = 0;
  std::tm local{};
};

LocalReading last_local;

}  // namespace

void GetLocalTime(SYSTEMTIME* time) {
  std::memset(time, 0, sizeof *time);
  last_local.valid = false;
  std::timespec now{};
  if (!clock_now(&now))
    return;
  // A clock the C library cannot convert (its year overflows an int), or
  // whose year the record cannot hold, leaves the record zero.
  if (localtime_r(&now.tv_sec, &last_local.local) == nullptr ||
      !year_fits(last_local.local.tm_year + 1900LL)) {
    last_error = ERROR_INVALID_TIME;
    return;
  }
  last_local.valid = true;
  last_local.instant = now.tv_sec;
  fill_system_time(last_local.local, now.tv_nsec, time);
}

// UTC needs no zone, so the calendar is worked out here: the C library's
// gmtime_r loads the local zone's database first, work a -u run has no use
// for and the start-up budgets of bench/run.sh leave no room for.
void GetSystemTime(SYSTEMTIME* time) {
  std::memset(time, 0, sizeof *time);
  std::timespec now{};
  if (!clock_now(&now))
    return;
  long long days = now.tv_sec / 86400;
  long long second_of_day = now.tv_sec % 86400;
  if (second_of_day < 0) {
    second_of_day += 86400;
    --days;
  }
  long long year = 0;
  unsigned month = 0;
  unsigned day = 0;
  civil_from_days(days, &year, &month, &day);
  // A year the record cannot hold leaves it zero.
  if (!year_fits(year)) {
    last_error = ERROR_INVALID_TIME;
    return;
  }
  time->wYear = static_cast<WORD>(year);
  time->wMonth = static_cast<WORD>(month);
  // 1970-01-01 was a Thursday.
  time->wDayOfWeek = static_cast<WORD>(((days % 7) + 11) % 7);
  time->wDay = static_cast<WORD>(day);
  time->wHour = static_cast<WORD>(second_of_day / 3600);
  time->wMinute = static_cast<WORD>(second_of_day / 60 % 60);
  time->wSecond = static_cast<WORD>(second_of_day % 60);
  time->wMilliseconds = static_cast<WORD>(now.tv_nsec / 1000000);
}

DWORD GetTimeZoneInformation(TIME_ZONE_INFORMATION* info) {
  if (last_local.valid)
    return zone_information_at(last_local.instant, last_local.local, info);
  std::timespec now{};
  std::tm local{};
  if (!clock_now(&now) || localtime_r(&now.tv_sec, &local) == nullptr) {
    std::memset(info, 0, sizeof *info);
    return TIME_ZONE_ID_INVALID;
  }
  return zone_information_at(now.tv_sec, local, info);
}

DWORD GetLastError() {
  return last_error;
}

int WideCharToMultiByte(UINT /*code_page*/, DWORD /*flags*/, const WCHAR* wide,
                        int /*wide_length*/, char* out, int out_size,
                        const char* /*default_char*/, BOOL* /*used_default*/) {
  return utf16_to_utf8(wide, out, out_size);
}
