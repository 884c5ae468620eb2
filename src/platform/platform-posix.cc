// The platform seam on the C library. See platform.h.

#include <cstring>
#include <ctime>
#include <string_view>

#include "platform/platform.h"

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

// The current instant, or all zero from a broken clock.
std::timespec clock_now() {
  std::timespec now{};
  if (clock_gettime(CLOCK_REALTIME, &now) != 0)
    return std::timespec{};
  return now;
}

// Days from 1970-01-01 to the given proleptic Gregorian date.
long long days_from_civil(long long year, unsigned month, unsigned day) {
  year -= month <= 2;
  const long long era = (year >= 0 ? year : year - 399) / 400;
  const unsigned year_of_era = static_cast<unsigned>(year - era * 400);
  const unsigned day_of_year =
      (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const unsigned day_of_era =
      year_of_era * 365 + year_of_era / 4 - year_of_era / 100 + day_of_year;
  return era * 146097 + static_cast<long long>(day_of_era) - 719468;
}

// Copies a zone abbreviation (UTF-8 from the C library) into a 32-unit name
// field as UTF-16. The field's size is the record's; a longer abbreviation
// keeps its first 31 units, never half a surrogate pair.
void copy_zone_name(const char* name, WCHAR (&out)[32]) {
  std::memset(out, 0, sizeof out);
  if (name == nullptr)
    return;
  const std::string_view text(name);
  std::size_t units = 0;
  for (std::size_t i = 0; i < text.size();) {
    const unsigned char lead = static_cast<unsigned char>(text[i]);
    unsigned length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
    char32_t code = length == 1   ? lead
                    : length == 2 ? lead & 0x1F
                    : length == 3 ? lead & 0x0F
                                  : lead & 0x07;
    bool valid = lead < 0x80 || (lead >= 0xC2 && lead <= 0xF4);
    for (unsigned k = 1; valid && k < length; ++k) {
      const unsigned char next =
          i + k < text.size() ? static_cast<unsigned char>(text[i + k]) : 0;
      valid = (next & 0xC0) == 0x80;
      code = (code << 6) | (next & 0x3F);
    }
    if (valid && ((length == 3 &&
                   (code < 0x800 || (code >= 0xD800 && code <= 0xDFFF))) ||
                  (length == 4 && (code < 0x10000 || code > 0x10FFFF))))
      valid = false;
    if (!valid) {
      code = 0xFFFD;
      length = 1;
    }
    i += length;
    const std::size_t needed = code >= 0x10000 ? 2 : 1;
    if (units + needed > 31)
      break;
    if (needed == 2) {
      out[units++] = static_cast<WCHAR>(0xD800 + ((code - 0x10000) >> 10));
      out[units++] = static_cast<WCHAR>(0xDC00 + ((code - 0x10000) & 0x3FF));
    } else {
      out[units++] = static_cast<WCHAR>(code);
    }
  }
}

// The proleptic Gregorian date `days` after 1970-01-01.
void civil_from_days(long long days, long long* year, unsigned* month,
                     unsigned* day) {
  days += 719468;
  const long long era = (days >= 0 ? days : days - 146096) / 146097;
  const unsigned day_of_era = static_cast<unsigned>(days - era * 146097);
  const unsigned year_of_era = (day_of_era - day_of_era / 1460 +
                                day_of_era / 36524 - day_of_era / 146096) /
                               365;
  const unsigned day_of_year =
      day_of_era - (365 * year_of_era + year_of_era / 4 - year_of_era / 100);
  const unsigned shifted_month = (5 * day_of_year + 2) / 153;
  *day = day_of_year - (153 * shifted_month + 2) / 5 + 1;
  *month = shifted_month < 10 ? shifted_month + 3 : shifted_month - 9;
  *year = static_cast<long long>(year_of_era) + era * 400 + (*month <= 2);
}

// The last reading of the local clock. %Z describes the zone at the instant
// of the date line, not at a second reading a moment later.
struct LocalReading {
  bool valid = false;
  std::tm local{};
};

LocalReading last_local;

// Noon UTC on the given date. The zone's year is sampled at these instants,
// one a day.
std::time_t noon_utc(long long year, unsigned month, unsigned day) {
  return static_cast<std::time_t>(days_from_civil(year, month, day) * 86400 +
                                  12 * 3600);
}

// The states a year has shown so far, with the first time seen of each.
struct ZoneYear {
  std::tm standard{};
  std::tm daylight{};
  bool have_standard = false;
  bool have_daylight = false;

  void note(const std::tm& tm) {
    if (tm.tm_isdst > 0 && !have_daylight) {
      daylight = tm;
      have_daylight = true;
    } else if (tm.tm_isdst <= 0 && !have_standard) {
      standard = tm;
      have_standard = true;
    }
  }
  bool complete() const {
    return have_standard && have_daylight;
  }
};

// glibc sets `daylight` at every conversion: past the zone's last
// transition from its rule string (whether that has daylight time at all),
// before it from the zone's last standard and last daylight offsets. When the
// year's first sample is standard time and `daylight` is 0, no day of the
// year is daylight time, in every zone of the database from 1970 to 2037 (a
// test checks each of them against a scan of every day, with and without
// this). The other samples then need not be converted, which matters: in a
// zone past its last transition every conversion reads the rule string again.
bool no_daylight_time_from(const std::tm& first_sample) {
#ifdef __GLIBC__
  return first_sample.tm_isdst <= 0 && daylight == 0;
#else
  (void)first_sample;
  return false;
#endif
}

}  // namespace

void GetLocalTime(SYSTEMTIME* time) {
  std::memset(time, 0, sizeof *time);
  const std::timespec now = clock_now();
  last_local.valid = false;
  // The current instant is always representable; a failed conversion could
  // only come from a broken system, and leaves the record zero.
  if (localtime_r(&now.tv_sec, &last_local.local) == nullptr)
    return;
  last_local.valid = true;
  fill_system_time(last_local.local, now.tv_nsec, time);
}

// UTC needs no zone, so the calendar is worked out here: the C library's
// gmtime_r loads the local zone's database first, some 14,000 instructions,
// four times what a whole -u run costs beyond an empty program's start-up.
void GetSystemTime(SYSTEMTIME* time) {
  const std::timespec now = clock_now();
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

DWORD zone_information_at(const std::tm& now, bool use_library_names,
                          TIME_ZONE_INFORMATION* info) {
  std::memset(info, 0, sizeof *info);
  ZoneYear year;
  year.note(now);
  const long long y = now.tm_year + 1900LL;
  std::tm sampled{};
  auto sample = [&](std::time_t instant) {
    const bool converted = localtime_r(&instant, &sampled) != nullptr;
    if (converted)
      year.note(sampled);
    return converted;
  };

  // The first of each month and the last day of the year, until both states
  // have been seen: every daylight period of the zone database from 1970 to
  // 2037 contains one of these days (and so does every standard period, in
  // zones with negative daylight time), which a test checks day by day.
  // After January, July: one of the two lies in the summer of either
  // hemisphere. On glibc the first sample may settle at once that the year
  // has no daylight time.
  const bool no_daylight = sample(noon_utc(y, 1, 1)) && use_library_names &&
                           !year.have_daylight &&
                           no_daylight_time_from(sampled);
  constexpr unsigned kProbeMonths[] = {7, 4, 10, 3, 9, 5, 11, 2, 8, 6, 12};
  for (unsigned month : kProbeMonths) {
    if (no_daylight || year.complete())
      break;
    sample(noon_utc(y, month, 1));
  }
  if (!no_daylight && !year.complete())
    sample(noon_utc(y, 12, 31));

  if (year.have_standard) {
    copy_zone_name(year.standard.tm_zone, info->StandardName);
    info->Bias = static_cast<LONG>(-year.standard.tm_gmtoff / 60);
  }
  if (!year.have_daylight) {
    std::memcpy(info->DaylightName, info->StandardName,
                sizeof info->DaylightName);
    return TIME_ZONE_ID_UNKNOWN;
  }
  copy_zone_name(year.daylight.tm_zone, info->DaylightName);
  if (year.have_standard)
    info->DaylightBias = static_cast<LONG>(
        -(year.daylight.tm_gmtoff - year.standard.tm_gmtoff) / 60);
  else
    info->Bias = static_cast<LONG>(-year.daylight.tm_gmtoff / 60);
  return now.tm_isdst > 0 ? TIME_ZONE_ID_DAYLIGHT : TIME_ZONE_ID_STANDARD;
}

DWORD GetTimeZoneInformation(TIME_ZONE_INFORMATION* info) {
  if (last_local.valid)
    return zone_information_at(last_local.local, true, info);
  const std::timespec now = clock_now();
  std::tm local{};
  if (localtime_r(&now.tv_sec, &local) == nullptr) {
    std::memset(info, 0, sizeof *info);
    return TIME_ZONE_ID_INVALID;
  }
  return zone_information_at(local, true, info);
}

int WideCharToMultiByte(UINT code_page, DWORD /*flags*/, const WCHAR* wide,
                        int wide_length, char* out, int out_size,
                        const char* /*default_char*/, BOOL* /*used_default*/) {
  if (code_page != CP_ACP || wide == nullptr || wide_length != -1 ||
      out_size < 0 || (out_size > 0 && out == nullptr))
    return 0;
  long long written = 0;
  auto put = [&](unsigned char byte) {
    if (out_size > 0 && written < out_size)
      out[written] = static_cast<char>(byte);
    ++written;
  };
  for (int i = 0;; ++i) {
    char32_t code = wide[i];
    if (code >= 0xD800 && code <= 0xDBFF && wide[i + 1] >= 0xDC00 &&
        wide[i + 1] <= 0xDFFF) {
      code = 0x10000 + ((code - 0xD800) << 10) + (wide[i + 1] - 0xDC00);
      ++i;
    } else if (code >= 0xD800 && code <= 0xDFFF) {
      code = 0xFFFD;
    }
    if (code < 0x80) {
      put(static_cast<unsigned char>(code));
    } else if (code < 0x800) {
      put(0xC0 | (code >> 6));
      put(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
      put(0xE0 | (code >> 12));
      put(0x80 | ((code >> 6) & 0x3F));
      put(0x80 | (code & 0x3F));
    } else {
      put(0xF0 | (code >> 18));
      put(0x80 | ((code >> 12) & 0x3F));
      put(0x80 | ((code >> 6) & 0x3F));
      put(0x80 | (code & 0x3F));
    }
    if (code == 0)
      break;
  }
  if (out_size > 0 && written > out_size)
    return 0;
  return written > 0x7FFFFFFF ? 0 : static_cast<int>(written);
}
