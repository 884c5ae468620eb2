// The zone's year on the C library: whether the local year of an instant
// holds daylight-saving time, and the names of its two states, judged by the
// zone's own data (zone_data/zone_data.h), samples of the year and, where
// both leave it open, a search of the year. See zone_information_at in
// platform.h.

#include <cstring>
#include <ctime>
#include <string_view>

#include "platform/calendar.h"
#include "platform/platform.h"
#include "platform/unicode.h"
#include "platform/zone_data/zone_data.h"

namespace {

constexpr long long kDay = 86400;

// The finest step of the search that settles a year the samples cannot: any
// daylight period at least this long has an instant on its grid.
constexpr long long kSearchStep = 3600;

// A zone abbreviation (UTF-8 from the C library, or none) as a name field
// of the record.
void copy_zone_name(const char* name, WCHAR (&out)[32]) {
  utf8_to_utf16(name == nullptr ? std::string_view() : std::string_view(name),
                out, sizeof out / sizeof out[0]);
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

// The first instant of `span` whose local year is at least `year`
// (tm_year), given that the local year of span.from is before it and that of
// span.to is not.
std::time_t first_instant_of(int year, InstantSpan span) {
  std::time_t low = static_cast<std::time_t>(span.from);
  std::time_t high = static_cast<std::time_t>(span.to);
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
  const std::time_t start = first_instant_of(tm_year, local_year_begins(y));
  const std::time_t end =
      first_instant_of(tm_year + 1, local_year_begins(y + 1));
  std::tm tm{};
  sample(start, year, &tm);
  sample(end - 1, year, &tm);
  for (std::time_t t = start; t < end && !year->settled(); t += kSearchStep)
    sample(t, year, &tm);
}

}  // namespace

DWORD zone_information_at(const std::tm& now, TIME_ZONE_INFORMATION* info) {
  std::memset(info, 0, sizeof *info);
  ZoneYear year;
  year.year = now.tm_year;
  year.now_daylight = now.tm_isdst > 0;
  year.note(now);
  const long long y = now.tm_year + 1900LL;
  std::tm sampled{};

  // A year whose instant is standard time is first asked of the zone's own
  // data: most such years have no daylight time, and the proof costs less
  // than two samples. Otherwise noon local time (by the instant's own
  // offset, so that any offset keeps them inside the local year) on the
  // first of each month and on the last day of the year, until the other
  // state is seen: nearly every year of the zone database with daylight
  // time settles there. First March and July: one of the two lies in the
  // summer of either hemisphere (the south's lasts into March or April).
  // Only a year still open is searched hour by hour.
  const InstantSpan span = local_year_span(y);
  const bool proved_no_daylight =
      !year.now_daylight && zone_proves_no_daylight_time(span.from, span.to);
  const auto local_noon = [&](unsigned month, unsigned day) {
    return utc_midnight(y, month, day) + 12 * 3600 - now.tm_gmtoff;
  };
  constexpr unsigned kProbeMonths[] = {3, 7, 1, 10, 4, 9, 5, 11, 2, 8, 6, 12};
  for (unsigned month : kProbeMonths) {
    if (proved_no_daylight || year.settled())
      break;
    sample(local_noon(month, 1), &year, &sampled);
  }
  if (!proved_no_daylight && !year.settled())
    sample(local_noon(12, 31), &year, &sampled);
  if (!proved_no_daylight && !year.settled())
    search_year(y, &year);

  if (year.have_standard)
    copy_zone_name(year.standard.tm_zone, info->StandardName);
  if (!year.have_daylight)
    return TIME_ZONE_ID_UNKNOWN;
  copy_zone_name(year.daylight.tm_zone, info->DaylightName);
  return year.now_daylight ? TIME_ZONE_ID_DAYLIGHT : TIME_ZONE_ID_STANDARD;
}
