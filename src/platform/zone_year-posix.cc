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

// The finest step of the search that settles a year without the zone's
// data: any daylight period at least this long has an instant on its grid.
constexpr long long kSearchStep = 3600;

// How far from UTC a zone's local time may be where its data cannot be
// read: a rule's largest offset, or any offset a zone file can give.
constexpr long long kLargestFileOffset = 0x80000000LL;

// A zone abbreviation (UTF-8 from the C library, or none) as a name field
// of the record.
void copy_zone_name(const char* name, WCHAR (&out)[32]) {
  utf8_to_utf16(name == nullptr ? std::string_view() : std::string_view(name),
                out, sizeof out / sizeof out[0]);
}

// The states the local year has shown so far, with the first instant seen
// of each.
struct ZoneYear {
  int year = 0;  // as tm_year
  bool now_daylight = false;
  std::tm standard{};
  std::tm daylight{};
  bool have_standard = false;
  bool have_daylight = false;

  // Counts the state of `tm`, an instant of the year or one whose state
  // holds at an instant of the year.
  void count(const std::tm& tm) {
    if (tm.tm_isdst > 0 && !have_daylight) {
      daylight = tm;
      have_daylight = true;
    } else if (tm.tm_isdst <= 0 && !have_standard) {
      standard = tm;
      have_standard = true;
    }
  }
  // Counts `tm` if it is an instant of the year.
  void note(const std::tm& tm) {
    if (tm.tm_year == year)
      count(tm);
  }
  // Whether the other state than the instant's own has been seen: nothing
  // that is still unknown could change the answer or its names.
  bool settled() const {
    return now_daylight ? have_standard : have_daylight;
  }
};

bool convert(long long instant, std::tm* out) {
  const std::time_t time = static_cast<std::time_t>(instant);
  return localtime_r(&time, out) != nullptr;
}

// Converts `instant` and counts it for the year; false when the C library
// cannot convert it.
bool sample(long long instant, ZoneYear* year, std::tm* out) {
  if (!convert(instant, out))
    return false;
  year->note(*out);
  return true;
}

long long utc_year_start(long long year) {
  return days_from_civil(year, 1, 1) * kDay;
}

// The year judged from the zone's data: every span of instants in which the
// C library's state stays the same, from the first that may reach local
// year `y` to the last, until one of the state missing is found to reach
// it. In such a span the local time only moves forward, so the span
// reaches the year when its first instant is of the year or before it and
// its last instant of the year or after it.
// False when the data turn out to be ones whose states cannot be computed.
bool walk_year(ZoneData* zone, long long y, ZoneYear* year) {
  const long long reach = zone_largest_offset(*zone) + kDay;
  const long long to = utc_year_start(y + 1) + reach;
  const bool wanted = !year->now_daylight;
  for (long long at = utc_year_start(y) - reach; at < to && !year->settled();) {
    const ZoneState state = zone_state_at(zone, at);
    if (!state.known)
      return false;
    const long long last = (state.until < to ? state.until : to) - 1;
    std::tm first_tm{};
    std::tm last_tm{};
    if (state.daylight == wanted && convert(at, &first_tm)) {
      if (first_tm.tm_year == year->year)
        year->count(first_tm);
      else if (first_tm.tm_year < year->year && convert(last, &last_tm) &&
               last_tm.tm_year >= year->year)
        year->count(last_tm.tm_year == year->year ? last_tm : first_tm);
    }
    at = state.until;
  }
  return true;
}

// The first instant of `span` whose local year is at least `year`
// (tm_year), given that the local year of span.from is before it and that of
// span.to is not.
long long first_instant_of(int year, long long from, long long to) {
  long long low = from;
  long long high = to;
  while (high - low > 1) {
    const long long middle = low + (high - low) / 2;
    std::tm tm{};
    if (convert(middle, &tm) && tm.tm_year >= year)
      high = middle;
    else
      low = middle;
  }
  return high;
}

// The search for a year that no data settle: the first and last instants
// of the year, and every kSearchStep seconds of every instant that may be
// of it, until the missing state is seen.
void search_year(long long y, long long reach, ZoneYear* year) {
  const int tm_year = year->year;
  const long long from = utc_year_start(y) - reach;
  const long long to = utc_year_start(y + 1) + reach;
  std::tm tm{};
  sample(first_instant_of(tm_year, from, utc_year_start(y) + reach), year, &tm);
  sample(first_instant_of(tm_year + 1, utc_year_start(y + 1) - reach, to) - 1,
         year, &tm);
  for (long long t = from; t < to && !year->settled(); t += kSearchStep)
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

  // An instant of daylight time first tries noon local time (by the
  // instant's own offset) on the first of March and of July: one of the two
  // lies in the winter of either hemisphere, and a year with daylight time
  // has its standard time there nearly always. An instant of standard time,
  // and a daylight one still open, ask the zone's data, which settle the
  // year exactly. Only where there are none, noon on the first of each
  // month and on 31 December is converted, and then every hour of every
  // instant that the zone's offsets let be of the year.
  const auto local_noon = [&](unsigned month, unsigned day) {
    return days_from_civil(y, month, day) * kDay + 12 * 3600 - now.tm_gmtoff;
  };
  if (year.now_daylight)
    for (unsigned month : {3u, 7u})
      if (!year.settled())
        sample(local_noon(month, 1), &year, &sampled);
  unsigned char buffer[kZoneFileCapacity];
  ZoneData zone;
  const ZoneRead read =
      year.settled() ? ZoneRead::kNone : read_current_zone(buffer, &zone);
  if (!(read == ZoneRead::kData && walk_year(&zone, y, &year)) &&
      !year.settled()) {
    constexpr unsigned kProbeMonths[] = {3, 7, 1, 10, 4, 9, 5, 11, 2, 8, 6, 12};
    for (unsigned month : kProbeMonths)
      if (!year.settled())
        sample(local_noon(month, 1), &year, &sampled);
    if (!year.settled())
      sample(local_noon(12, 31), &year, &sampled);
    long long reach = kLargestFileOffset;
    if (read != ZoneRead::kNone) {
      reach = zone_largest_offset(zone);
      reach = reach > kLargestRuleOffset ? reach : kLargestRuleOffset;
    }
    if (!year.settled())
      search_year(y, reach + kDay, &year);
  }

  if (year.have_standard)
    copy_zone_name(year.standard.tm_zone, info->StandardName);
  if (!year.have_daylight)
    return TIME_ZONE_ID_UNKNOWN;
  copy_zone_name(year.daylight.tm_zone, info->DaylightName);
  return year.now_daylight ? TIME_ZONE_ID_DAYLIGHT : TIME_ZONE_ID_STANDARD;
}
