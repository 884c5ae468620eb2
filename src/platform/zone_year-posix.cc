// The zone's year on the C library: whether the local year of an instant
// holds daylight-saving time, and the names of its two states. See
// zone_information_at in platform.h.

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string_view>

#include "platform/platform.h"

namespace {

constexpr long long kDay = 86400;

// The finest step of the search that settles a year the samples cannot: any
// daylight period at least this long has an instant on its grid.
constexpr long long kSearchStep = 3600;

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

// The states the local year has shown so far, with the first instant seen
// of each. Instants of other local years are not counted.
struct ZoneYear {
  int year = 0;  // as tm_year
  bool now_daylight = false;
  std::tm standard{};
  std::tm daylight{};
  bool have_standard = false;
  bool have_daylight = false;

  void note(const std::tm& tm) {
    if (tm.tm_year != year)
      return;
    if (tm.tm_isdst > 0 && !have_daylight) {
      daylight = tm;
      have_daylight = true;
    } else if (tm.tm_isdst <= 0 && !have_standard) {
      standard = tm;
      have_standard = true;
    }
  }
  // Whether the other state than the instant's own has been seen: nothing
  // that is still unknown could change the answer or its names.
  bool settled() const {
    return now_daylight ? have_standard : have_daylight;
  }
};

// Converts `instant` and counts it for the year; false when the C library
// cannot convert it.
bool sample(std::time_t instant, ZoneYear* year, std::tm* out) {
  if (localtime_r(&instant, out) == nullptr)
    return false;
  year->note(*out);
  return true;
}

std::time_t utc_midnight(long long year, unsigned month, unsigned day) {
  return static_cast<std::time_t>(days_from_civil(year, month, day) * kDay);
}

// Whether the TZ text reads as a rule with a daylight part ("std offset dst
// ..."). Unset or empty TZ, a zone name and a rule of standard time alone
// do not.
bool tz_text_names_daylight_time() {
  const char* tz = std::getenv("TZ");
  if (tz == nullptr)
    return false;
  if (*tz == ':')
    ++tz;
  const char* p = tz;
  if (*p == '<') {
    while (*p != '\0' && *p != '>')
      ++p;
    if (*p == '\0')
      return false;
    ++p;
  } else {
    while ((*p >= 'A' && *p <= 'Z') || (*p >= 'a' && *p <= 'z'))
      ++p;
  }
  if (p == tz)
    return false;
  if (*p == '+' || *p == '-')
    ++p;
  if (*p < '0' || *p > '9')
    return false;
  while ((*p >= '0' && *p <= '9') || *p == ':')
    ++p;
  return *p != '\0';
}

// Whether glibc's globals prove that no instant of local year `y` is
// daylight time. From glibc's time/tzfile.c and time/tzset.c (2.36, and the
// same since 2.28): after converting an instant,
//   - in a zone file's transitions (or before them), `daylight` is 1 when
//     any transition of the file leads to a daylight type, and 0 only when
//     none does;
//   - past the file's last transition, or for a TZ rule without a file,
//     the rule string decides: `daylight` is 0 when its two offsets are
//     equal, and tzname[1] is tzname[0] itself (names are kept once, so
//     equal texts share one pointer) when the rule has no daylight part or
//     one of the same name.
// Two conversions, one before the year and one after it, then settle it: if
// the first is in the file's transitions, the file holds no daylight time;
// the second, if past them, shows a rule whose daylight part (if any) has
// standard time's name and offset. Such a rule still has daylight time by
// the flag alone; a TZ text that has a daylight part is therefore never
// taken on trust (a zone file's rule comes from the zone compiler, which
// gives daylight time its own name or offset).
bool library_proves_no_daylight_time(long long y) {
#ifdef __GLIBC__
  for (const std::time_t instant : {utc_midnight(y, 1, 1) - 2 * kDay,
                                    utc_midnight(y + 1, 1, 1) + 2 * kDay}) {
    std::tm converted{};
    if (localtime_r(&instant, &converted) == nullptr ||
        converted.tm_isdst > 0 || daylight != 0 || tzname[0] != tzname[1])
      return false;
  }
  return !tz_text_names_daylight_time();
#else
  (void)y;
  return false;
#endif
}

// The first instant in [low, high] whose local year is at least `year`
// (tm_year), given that `low`'s is before it and `high`'s is not.
std::time_t first_instant_of(int year, std::time_t low, std::time_t high) {
  while (high - low > 1) {
    const std::time_t middle = low + (high - low) / 2;
    std::tm tm{};
    if (localtime_r(&middle, &tm) != nullptr && tm.tm_year >= year)
      high = middle;
    else
      low = middle;
  }
  return high;
}

// The search for the year the samples left open: the year's first and last
// instants, and every kSearchStep seconds between them, until the missing
// state is seen.
void search_year(long long y, ZoneYear* year) {
  const int tm_year = year->year;
  // No zone is a day or more away from UTC.
  const std::time_t start =
      first_instant_of(tm_year, utc_midnight(y, 1, 1) - 2 * kDay,
                       utc_midnight(y, 1, 1) + 2 * kDay);
  const std::time_t end =
      first_instant_of(tm_year + 1, utc_midnight(y + 1, 1, 1) - 2 * kDay,
                       utc_midnight(y + 1, 1, 1) + 2 * kDay);
  std::tm tm{};
  sample(start, year, &tm);
  sample(end - 1, year, &tm);
  for (std::time_t t = start; t < end && !year->settled(); t += kSearchStep)
    sample(t, year, &tm);
}

}  // namespace

DWORD zone_information_at(const std::tm& now, bool use_library_globals,
                          TIME_ZONE_INFORMATION* info) {
  std::memset(info, 0, sizeof *info);
  ZoneYear year;
  year.year = now.tm_year;
  year.now_daylight = now.tm_isdst > 0;
  year.note(now);
  const long long y = now.tm_year + 1900LL;
  std::tm sampled{};

  // On glibc, the library's globals may settle a year without daylight time
  // at once, in two conversions. Otherwise noon local time (by the instant's
  // own offset, so that any offset keeps them inside the local year) on the
  // first of each month and on the last day of the year, until the other
  // state is seen: nearly every year of the zone database settles there.
  // After January, July: one of the two lies in the summer of either
  // hemisphere. Only a year still open is searched hour by hour.
  const auto local_noon = [&](unsigned month, unsigned day) {
    return utc_midnight(y, month, day) + 12 * 3600 - now.tm_gmtoff;
  };
  const bool proved_no_daylight = use_library_globals && !year.now_daylight &&
                                  library_proves_no_daylight_time(y);
  if (!proved_no_daylight)
    sample(local_noon(1, 1), &year, &sampled);
  constexpr unsigned kProbeMonths[] = {7, 4, 10, 3, 9, 5, 11, 2, 8, 6, 12};
  for (unsigned month : kProbeMonths) {
    if (proved_no_daylight || year.settled())
      break;
    sample(local_noon(month, 1), &year, &sampled);
  }
  if (!proved_no_daylight && !year.settled())
    sample(local_noon(12, 31), &year, &sampled);
  if (!proved_no_daylight && !year.settled())
    search_year(y, &year);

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
  return year.now_daylight ? TIME_ZONE_ID_DAYLIGHT : TIME_ZONE_ID_STANDARD;
}
